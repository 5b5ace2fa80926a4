// The host's own not-responding banner: the page's banner, drawn by GTK over the view,
// since a page whose process does not answer can show nothing. The page gives it its
// texts and its theme's colours whenever they change; until then it speaks English in
// the default theme's colours.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/banner_style.h"
#include "shell/gobject_ptr.h"
#include "shell/window_feature.h"

namespace tessik::features {

struct BannerLook {
  std::string title = "This tab is not responding.";
  std::string text = "The code has kept its process busy for several seconds.";
  std::string wait = "Wait";
  std::string terminate = "Terminate";
  core::BannerColors colors = core::default_banner_colors();
};

// The page command that hands the host its banner's look.
inline constexpr std::string_view kStuckBannerCommand = "set_stuck_banner";

// The look that the command's arguments give; throws std::invalid_argument for any
// argument missing or malformed.
BannerLook banner_look_of(const shell::Invocation& call);

// The banner of one window, put over its view; hidden until shown.
class StuckBanner {
 public:
  // `on_wait` and `on_terminate` are called when the user presses the buttons.
  StuckBanner(const shell::WindowHandle& window, std::function<void()> on_wait, std::function<void()> on_terminate);
  ~StuckBanner();
  StuckBanner(const StuckBanner&) = delete;
  StuckBanner& operator=(const StuckBanner&) = delete;

  // The look's style sheet goes into `style`, which serves every banner of the screen.
  void apply(const BannerLook& look, GtkCssProvider* style);
  void show(bool shown);

 private:
  static void on_wait_clicked(GtkButton*, gpointer data) noexcept;
  static void on_terminate_clicked(GtkButton*, gpointer data) noexcept;
#ifdef TESSIK_AUTOMATION
  static void on_placed(GtkWidget*, GdkRectangle*, gpointer data) noexcept;
  void report() const;
#endif

  shell::App& app_;
  std::function<void()> on_wait_;
  std::function<void()> on_terminate_;
  GtkWidget* box_;
  GtkWidget* title_ = nullptr;
  GtkWidget* text_ = nullptr;
  GtkWidget* wait_ = nullptr;
  GtkWidget* terminate_ = nullptr;
};

}  // namespace tessik::features
