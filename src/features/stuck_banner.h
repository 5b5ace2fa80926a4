// The host's own not-responding banner: the page's banner, drawn by GTK over the view,
// since a page whose process does not answer can show nothing.
#pragma once

#include <functional>
#include <memory>

#include "features/page_look.h"
#include "shell/window_feature.h"

namespace tessik::features {

// The banner of one window, put over its view where the page's own stands; hidden
// until shown. It follows the look as the page changes it.
class StuckBanner {
 public:
  // `on_wait` and `on_terminate` are called when the user presses the buttons.
  StuckBanner(const shell::WindowHandle& window, std::shared_ptr<HostLook> look, std::function<void()> on_wait,
              std::function<void()> on_terminate);
  ~StuckBanner();
  StuckBanner(const StuckBanner&) = delete;
  StuckBanner& operator=(const StuckBanner&) = delete;

  void show(bool shown);

 private:
  void apply();
  static void on_wait_clicked(GtkButton*, gpointer data) noexcept;
  static void on_terminate_clicked(GtkButton*, gpointer data) noexcept;
#ifdef TESSIK_AUTOMATION
  static void on_placed(GtkWidget*, GdkRectangle*, gpointer data) noexcept;
  void report() const;
#endif

  shell::App& app_;
  std::shared_ptr<HostLook> look_;
  int listener_ = -1;
  std::function<void()> on_wait_;
  std::function<void()> on_terminate_;
  GtkWidget* box_;
  GtkWidget* title_ = nullptr;
  GtkWidget* text_ = nullptr;
  GtkWidget* wait_ = nullptr;
  GtkWidget* terminate_ = nullptr;
};

}  // namespace tessik::features
