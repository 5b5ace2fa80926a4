// What the page hands the host for the widgets that the host draws in its stead (the
// not-responding banner, a browser page's script dialog): the texts in the interface
// language, the theme's colours, the interface font, and where the panes are. The page
// hands them whenever they change; until then the host speaks English in the default
// theme.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "core/host_style.h"
#include "features/page_fonts.h"
#include "shell/app.h"
#include "shell/gobject_ptr.h"
#include "shell/window_feature.h"

namespace tessik::features {

// The catalogue's texts, by the catalogue's keys.
struct PageTexts {
  std::string stuck_title = "This tab is not responding.";
  std::string stuck_text = "The code has kept its process busy for several seconds.";
  std::string wait = "Wait";
  std::string terminate = "Terminate";
  std::string page_says = "The page says";
  std::string ok = "OK";
  std::string cancel = "Cancel";
  std::string stop_page_dialogs = "Stop this page’s dialogs";
};

struct PageLook {
  PageTexts texts;
  core::PageColors colors = core::default_page_colors();
  core::PageFont font = core::default_page_font();
  std::vector<std::string> font_files;  // the table's files of the font's first family
};

// Where the panes are, as their distances from the view's edges in CSS pixels: the
// banner keeps to them also while a window whose page does not answer is resized.
struct PanesBox {
  double left = 0, top = 45, right = 0, bottom = 29;
};

// The page commands: { texts, colors, font: { families, size, files } }, and
// { left, top, right, bottom }.
inline constexpr std::string_view kHostLookCommand = "set_host_look";
inline constexpr std::string_view kPanesBoxCommand = "set_panes_box";

// What the commands' arguments give; throws std::invalid_argument for any argument
// missing or malformed.
PageLook page_look_of(const shell::Invocation& call);
PanesBox panes_box_of(const shell::Invocation& call);

// The look that every window's host widgets share.
class HostLook {
 public:
  const PageLook& look() const noexcept { return look_; }
  const PanesBox& panes() const noexcept { return panes_; }

  // Takes the page's look: registers its font files (from `table`), restyles every
  // host widget and tells the listeners.
  void set_look(const assets::AssetTable& table, PageLook look);
  void set_panes(PanesBox panes);

  // Gives `screen` the host widgets' style sheet, once.
  void style(GdkScreen* screen);

  // Draws `text` (a label or an entry) in the weight `weight` as the browser draws the
  // page's font, which GTK's style sheets cannot say for a variable font: the browser
  // sets the weight axis to the weight and leaves the optical size at the font's
  // default, where GTK would take a named instance's. A font without these axes is
  // drawn as it is.
  void draw(GtkWidget* text, int weight) const;

  // `changed` is called after each change, until `forget` is called with the answer.
  int listen(std::function<void()> changed);
  void forget(int listener);

 private:
  void restyle();
  void tell();

  PageLook look_;
  PanesBox panes_;
  PageFonts fonts_;
  shell::GObjectPtr<GtkCssProvider> style_;
  std::map<int, std::function<void()>> listeners_;
  int next_listener_ = 0;
};

// Registers the page commands that hand `look` its values.
void add_look_commands(shell::Builder& builder, std::shared_ptr<HostLook> look);

}  // namespace tessik::features
