/*
 * Builds GTK style-sheet text for the banner and the dialog from a colour set and a font. Small
 * formatters turn colours, sizes and family names into CSS values, and builders compose rules
 * scoped by each widget's style class. host_css joins a shared font rule with the banner, dialog
 * and select-list rules, with button and title sizes scaled from the body size.
 */
#include "core/host_style.h"

#include <charconv>
#include <cstdio>

namespace tessik::core {
namespace {

std::string css_color(Rgba c, double alpha = 1) {
  char text[48];
  // The colour's own alpha is scaled by `alpha`, with two decimals: text {248,248,242,255} at 0.14
  // gives "rgba(248, 248, 242, 0.14)".
  std::snprintf(text, sizeof text, "rgba(%u, %u, %u, %.2f)", c.r, c.g, c.b, alpha * c.a / 255.0);
  return text;
}

std::string css_px(double px) {
  char text[32];
  // One decimal place, so 14 prints as "14.0px".
  std::snprintf(text, sizeof text, "%.1fpx", px);
  return text;
}

// A family name as a CSS string: the page and font files name families, and no name
// may end the string or the rule it stands in.
std::string css_string(std::string_view text) {
  // Quotes and backslashes are escaped, and control characters and DEL are dropped, so a"b becomes
  // "a\"b".
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) {
      quoted += c;
    }
  }
  return quoted + '"';
}

std::string css_families(const std::vector<std::string>& families) {
  std::string list;
  for (const std::string& family : families) list += css_string(family) + ", ";
  // The generic family always comes last, so an empty list gives sans-serif alone.
  return list + "sans-serif";
}

// GTK's theme dresses buttons and fields with gradients and shadows of its own: each is
// taken away so that they look like the page's.
std::string button_css(const std::string& scope, const PageColors& c, const PageFont& font) {
  // Button text is 13/14 of the body size, 13.0px at the default 14, and the hover tint is the
  // text colour at 0.14.
  return scope + " button { background-image: none; background-color: transparent; color: " + css_color(c.text) +
         "; border: 1px solid " + css_color(c.border) +
         "; border-radius: 4px; box-shadow: none; text-shadow: none; outline: 2px solid " + css_color(c.focus) +
         "; outline-offset: 2px; min-height: 30px; padding: 0 12px; font-size: " + css_px(font.size * 13 / 14) +
         "; font-weight: 600; }\n" + scope + " button:hover { background-color: " + css_color(c.text, 0.14) + "; }\n" +
         scope + " button label { color: inherit; }\n";
}

std::string banner_css(const PageColors& c, const PageFont& font) {
  // Scoped by the banner's class; the danger button takes the accent colour with white text.
  const std::string banner = "." + std::string(kBannerClass);
  return banner + " { background-color: " + css_color(c.panel) + "; color: " + css_color(c.text) +
         "; border: 1px solid " + css_color(c.border) + "; box-shadow: 0 12px 32px rgba(0, 0, 0, 0.5); " +
         "padding: 12px 16px; }\n" + banner + " .title { color: " + css_color(c.error) + "; font-weight: bold; }\n" +
         button_css(banner, c, font) + banner + " button.danger { background-color: " + css_color(c.accent) +
         "; color: #ffffff; }\n" + banner + " button.danger:hover { background-color: " + css_color(c.accent, 0.88) +
         "; }\n";
}

// A dialog over a veil, like the page's own questions.
std::string dialog_css(const PageColors& c, const PageFont& font) {
  // Scoped under the veil's class; the title is 20/14 of the body size, 20.0px at the default 14.
  const std::string veil = "." + std::string(kDialogClass);
  const std::string box = veil + " .box";
  return veil + " { background-color: rgba(0, 0, 0, 0.53); }\n" + box +
         " { background-color: " + css_color(c.background) + "; color: " + css_color(c.text) + "; border: 1px solid " +
         css_color(c.line) + "; box-shadow: 0 12px 32px rgba(0, 0, 0, 0.5); padding: 24px; }\n" + box +
         " .title { font-size: " + css_px(font.size * 20 / 14) + "; font-weight: 600; }\n" + box +
         " .message { color: " + css_color(c.dim) + "; }\n" + box +
         " entry { background-image: none; background-color: " + css_color(c.background) +
         "; color: " + css_color(c.text) + "; border: 1px solid " + css_color(c.border) +
         "; border-radius: 4px; box-shadow: none; min-height: 34px; padding: 0 12px; caret-color: " +
         css_color(c.text) + "; }\n" + box + " entry:focus { border-color: " + css_color(c.focus) +
         "; box-shadow: inset 0 0 0 1px " + css_color(c.focus) + "; }\n" + button_css(box, c, font) + box +
         " button.primary { background-color: " + css_color(c.text) + "; color: " + css_color(c.background) + "; }\n" +
         box + " button.primary:hover { background-color: " + css_color(c.text, 0.88) + "; }\n";
}

// The list of a select's choices, which WebKitGTK draws as a tree view in a popup window
// of its own, attached to the web view: without this it wears GTK's theme, light in a
// dark page.
std::string choices_css(const PageColors& c) {
  // Matches only tree views inside a web view, so other tree views keep the theme; a selected row
  // swaps the text and panel colours.
  const std::string list = "webkitwebview treeview.view";
  return list + " { background-color: " + css_color(c.panel) + "; color: " + css_color(c.text) + "; }\n" + list +
         ":hover { background-color: " + css_color(c.line) + "; }\n" + list +
         ":selected { background-color: " + css_color(c.text) + "; color: " + css_color(c.panel) + "; }\n";
}

}  // namespace

PageColors default_page_colors() {
  return {
      .background = {0x28, 0x2a, 0x36, 0xff},
      .panel = {0x32, 0x34, 0x3f, 0xff},
      .text = {0xf8, 0xf8, 0xf2, 0xff},
      .dim = {0xaf, 0xb0, 0xb0, 0xff},
      .line = {0x47, 0x49, 0x52, 0xff},
      .border = {0x86, 0x87, 0x8b, 0xff},
      .error = {0xff, 0x6b, 0x6b, 0xff},
      .accent = {0xd7, 0x14, 0x1a, 0xff},
      .focus = {0xbd, 0x93, 0xf9, 0xff},
  };
}

std::optional<Rgba> parse_hex_color(std::string_view text) {
  // Only "#" and six characters pass the size check, so "#abc" and "#rrggbbaa" are refused.
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  unsigned value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data() + 1, end, value, 16);
  // The parse must reach the end: "#12345z" stops before the z and is refused.
  if (error != std::errc() || stop != end) return std::nullopt;
  // The bytes run red, green, blue from high to low, so #282a36 gives {0x28, 0x2a, 0x36}, always
  // opaque.
  return Rgba{static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
              static_cast<std::uint8_t>(value), 0xff};
}

// With no families, the CSS list is sans-serif alone.
PageFont default_page_font() { return {{}, 14}; }

std::string host_css(const PageColors& colors, const PageFont& font) {
  // The shared rule sets the font on both widgets, and the later rules size buttons and titles in
  // proportion to it.
  return "." + std::string(kBannerClass) + ", ." + std::string(kDialogClass) +
         " { font-family: " + css_families(font.families) + "; font-size: " + css_px(font.size) + "; }\n" +
         banner_css(colors, font) + dialog_css(colors, font) + choices_css(colors);
}

}  // namespace tessik::core
