// The look of the widgets that the host draws in the page's stead (the not-responding
// banner, a browser page's script dialog): the page's own, written as GTK style sheets in
// the colours and the font of the page's theme.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/config_record.h"

namespace tessik::core {

// The theme's colours, by the roles they play on the page.
struct PageColors {
  Rgba background;  // the page's background, and a dialog's
  Rgba panel;       // the banner's background
  Rgba text;        // text, and the plain buttons'
  Rgba dim;         // a dialog's message
  Rgba line;        // a dialog's border
  Rgba border;      // the banner's border, the buttons' and the text field's
  Rgba error;       // the banner's title
  Rgba accent;      // the Terminate button
  Rgba focus;       // the ring around what has the keyboard
};

// The app's default dark theme, until the page tells its own.
PageColors default_page_colors();

// "#rrggbb", as the page sends colours; nothing for any other text.
std::optional<Rgba> parse_hex_color(std::string_view text);

// The page's interface font: the families in the order to try, and its size in CSS
// pixels (the page's body text; its buttons and titles are drawn in proportion).
struct PageFont {
  std::vector<std::string> families;
  double size = 14;
};

PageFont default_page_font();

// Style classes of the host's widgets, and their style sheet.
inline constexpr std::string_view kBannerClass = "tessik-stuck-banner";
inline constexpr std::string_view kDialogClass = "tessik-script-dialog";
std::string host_css(const PageColors& colors, const PageFont& font);

}  // namespace tessik::core
