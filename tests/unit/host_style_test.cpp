/*
 * Tests the host's own CSS. parse_hex_color accepts only #rrggbb and yields an opaque colour.
 * host_css writes the page colours and font into rules for the stuck banner, the script dialog and
 * the list WebKit draws for a select. Each expected rule is looked up as a substring of the
 * generated CSS.
 */
#include "core/host_style.h"

#include <gtest/gtest.h>

namespace {

using tessik::core::host_css;
using tessik::core::PageColors;
using tessik::core::PageFont;
using tessik::core::parse_hex_color;

TEST(HostStyle, TakesOnlySixDigitHexColours) {
  // Hex digits are read in either case, and the alpha comes out as 255.
  const auto red = parse_hex_color("#d7141A");
  ASSERT_TRUE(red.has_value());
  EXPECT_EQ(red->r, 0xd7);
  EXPECT_EQ(red->g, 0x14);
  EXPECT_EQ(red->b, 0x1a);
  EXPECT_EQ(red->a, 0xff);
  // Each rejected text breaks the exact shape: no '#', other than six digits, a non-hex character,
  // a sign, a space, or trailing text.
  for (const char* text : {"", "#", "#fff", "d7141a", "#d7141a00", "#d7141g", "#d7141a;", "red", "#12345}", "#-12345",
                           "#+12345", "# 12345", "rgb(1, 2, 3)"}) {
    EXPECT_FALSE(parse_hex_color(text).has_value()) << text;
  }
}

TEST(HostStyle, WritesEachColourWhereThePageUsesIt) {
  PageColors colors = tessik::core::default_page_colors();
  colors.panel = {1, 2, 3, 255};
  colors.accent = {200, 0, 0, 255};
  colors.background = {4, 5, 6, 255};
  colors.dim = {7, 8, 9, 255};
  const std::string css = host_css(colors, tessik::core::default_page_font());
  // Colours not set above, such as the title's red and the primary button's light colour, come
  // from the defaults or fixed values.
  for (const char* rule : {
           ".tessik-stuck-banner { background-color: rgba(1, 2, 3, 1.00);",
           ".tessik-stuck-banner button.danger { background-color: rgba(200, 0, 0, 1.00);",
           ".tessik-stuck-banner .title { color: rgba(255, 107, 107, 1.00);",
           ".tessik-script-dialog .box { background-color: rgba(4, 5, 6, 1.00);",
           ".tessik-script-dialog .box .message { color: rgba(7, 8, 9, 1.00);",
           ".tessik-script-dialog .box button.primary { background-color: rgba(248, 248, 242, 1.00); color: rgba(4, "
           "5, 6, 1.00);",
           // The list of a select's choices, which WebKit draws with GTK's own widgets.
           "webkitwebview treeview.view { background-color: rgba(1, 2, 3, 1.00); color: rgba(248, 248, 242, 1.00); }",
           "webkitwebview treeview.view:selected { background-color: rgba(248, 248, 242, 1.00); color: rgba(1, 2, 3, "
           "1.00); }",
       }) {
    EXPECT_NE(css.find(rule), std::string::npos) << rule << "\n" << css;
  }
}

TEST(HostStyle, DrawsInThePageFontAndSizeWithTheButtonsAndTitlesInProportion) {
  struct Case {
    PageFont font;
    std::vector<const char*> rules;
  };
  // Button text is one pixel smaller than a 14px page font and two smaller at 28, keeping it in
  // proportion. An empty family list leaves only sans-serif. Quotes and backslashes in a name are
  // escaped and the newline dropped.
  const Case cases[] = {
      {{{"Bricolage Grotesque", "system-ui"}, 14},
       {"{ font-family: \"Bricolage Grotesque\", \"system-ui\", sans-serif; font-size: 14.0px; }",
        ".tessik-stuck-banner button { ", "font-size: 13.0px; font-weight: 600; }",
        ".tessik-script-dialog .box .title { font-size: 20.0px;"}},
      {{{}, 28}, {"{ font-family: sans-serif; font-size: 28.0px; }", "font-size: 26.0px; font-weight: 600; }"}},
      // A name can neither end its string nor the rule.
      {{{"A\" } * { color: red; } .x { \"", "B\\\nC"}, 14},
       {"font-family: \"A\\\" } * { color: red; } .x { \\\"\", \"B\\\\C\", sans-serif;"}},
  };
  for (const Case& test : cases) {
    const std::string css = host_css(tessik::core::default_page_colors(), test.font);
    for (const char* rule : test.rules) EXPECT_NE(css.find(rule), std::string::npos) << rule << "\n" << css;
  }
}

}  // namespace
