/*
 * Builds the GTK style sheet of the not-responding banner from a set of colours, and parses the
 * page's "#rrggbb" strings into those colours; every colour reaches the sheet through css_color.
 */
#include "core/banner_style.h"

#include <charconv>
#include <cstdio>

namespace tessik::core {
namespace {

// Scales the colour's own alpha by `alpha` and prints it with two decimals: the default text
// colour with alpha 0.14 gives "rgba(248, 248, 242, 0.14)".
std::string css_color(Rgba c, double alpha = 1) {
  char text[48];
  std::snprintf(text, sizeof text, "rgba(%u, %u, %u, %.2f)", c.r, c.g, c.b, alpha * c.a / 255.0);
  return text;
}

}  // namespace

BannerColors default_banner_colors() {
  return {
      .panel = {0x32, 0x34, 0x3f, 0xff},
      .text = {0xf8, 0xf8, 0xf2, 0xff},
      .border = {0x86, 0x87, 0x8b, 0xff},
      .error = {0xff, 0x6b, 0x6b, 0xff},
      .accent = {0xd7, 0x14, 0x1a, 0xff},
  };
}

std::optional<Rgba> parse_hex_color(std::string_view text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  unsigned value = 0;
  const char* end = text.data() + text.size();
  // Base 16 takes digits of either case but no sign or "0x"; all six characters must be digits, so
  // "#ff6b6b" gives red 255, green 107 and blue 107, always opaque.
  const auto [stop, error] = std::from_chars(text.data() + 1, end, value, 16);
  if (error != std::errc() || stop != end) return std::nullopt;
  return Rgba{static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
              static_cast<std::uint8_t>(value), 0xff};
}

std::string banner_css(const BannerColors& c) {
  // Every rule is scoped under the banner's class selector, so other widgets keep the theme's
  // look.
  const std::string banner = "." + std::string(kBannerClass);
  // GTK's theme dresses buttons with gradients and shadows of its own: each is taken
  // away so that the buttons look like the page's.
  return banner + " { background-color: " + css_color(c.panel) + "; color: " + css_color(c.text) +
         "; border: 1px solid " + css_color(c.border) +
         "; box-shadow: 0 12px 32px rgba(0, 0, 0, 0.5); padding: 12px 16px; font-size: 14px; }\n" + banner +
         " .title { color: " + css_color(c.error) + "; font-weight: bold; }\n" + banner +
         " button { background-image: none; background-color: transparent; color: " + css_color(c.text) +
         "; border: 1px solid " + css_color(c.border) +
         "; border-radius: 4px; box-shadow: none; text-shadow: none; outline-color: " + css_color(c.text) +
         "; min-height: 30px; padding: 0 12px; font-size: 13px; font-weight: 600; }\n" + banner +
         " button:hover { background-color: " + css_color(c.text, 0.14) + "; }\n" + banner +
         " button.danger { background-color: " + css_color(c.accent) + "; color: #ffffff; }\n" + banner +
         " button.danger:hover { background-color: " + css_color(c.accent, 0.88) + "; }\n" + banner +
         " button label { color: inherit; }\n";
}

}  // namespace tessik::core
