// The look of the host's own not-responding banner: the page's banner drawn with GTK's
// style sheets, in the colours of the page's theme.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/config_record.h"

namespace tessik::core {

struct BannerColors {
  Rgba panel;   // the banner's background
  Rgba text;    // its text and the Wait button's
  Rgba border;  // its border and the buttons'
  Rgba error;   // the title
  Rgba accent;  // the Terminate button
};

// The app's default dark theme, until the page tells its own.
BannerColors default_banner_colors();

// "#rrggbb", as the page sends colours; nothing for any other text.
std::optional<Rgba> parse_hex_color(std::string_view text);

// The style sheet of the widgets with the style class `kBannerClass`.
inline constexpr std::string_view kBannerClass = "tessik-stuck-banner";
std::string banner_css(const BannerColors& colors);

}  // namespace tessik::core
