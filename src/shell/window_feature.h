// How the program's own features join each window of the shell: a feature is made when
// the window is, sees the window through a handle, and ends with it.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string_view>

#include "shell/app.h"

namespace tessik::shell {

struct Window;

// The script world, of every frame, in which the shell and the features watch what
// reaches the pages; pages cannot see it.
inline constexpr const char* kShellWorld = "tessik-shell";

// A window as a feature sees it: its widgets, and what the shell does for the page. Valid
// for as long as the feature it was given to.
class WindowHandle {
 public:
  explicit WindowHandle(Window& window) noexcept : window_(&window) {}

  App& app() const;
  GtkWidget* toplevel() const;
  WebKitWebView* view() const;
  // Puts `widget` over the view, where it stays until the window goes.
  void add_overlay(GtkWidget* widget) const;
  // Loads the app's page again, in a new process when its own has ended; the page
  // bridge tells that page `reason` (as `restarted`).
  void reload_page(std::string_view reason) const;
  // Whether the page loaded again has yet to commit.
  bool reload_pending() const;

 private:
  Window* window_;
};

// The feature's part of one window. It is destroyed while the window's widgets still
// exist, so its destructor may disconnect from them; callbacks it leaves behind (an
// evaluation that answers later) hold it by a weak pointer.
class WindowFeature {
 public:
  virtual ~WindowFeature() = default;
};

}  // namespace tessik::shell
