/*
 * Hex colours are accepted only as '#' followed by six hex digits in either case, with alpha set
 * to full. banner_css writes the panel and accent colours into the rules where the page uses them.
 */
#include "core/banner_style.h"

#include <gtest/gtest.h>

namespace {

using tessik::core::parse_hex_color;

TEST(BannerStyle, TakesOnlySixDigitHexColours) {
  const auto red = parse_hex_color("#d7141A");
  ASSERT_TRUE(red.has_value());
  EXPECT_EQ(red->r, 0xd7);
  EXPECT_EQ(red->g, 0x14);
  EXPECT_EQ(red->b, 0x1a);
  EXPECT_EQ(red->a, 0xff);
  for (const char* text : {"", "#", "#fff", "d7141a", "#d7141a00", "#d7141g", "#d7141a;", "red", "#12345}", "#-12345",
                           "#+12345", "# 12345", "rgb(1, 2, 3)"}) {
    EXPECT_FALSE(parse_hex_color(text).has_value()) << text;
  }
}

TEST(BannerStyle, WritesEachColourWhereThePageUsesIt) {
  tessik::core::BannerColors colors = tessik::core::default_banner_colors();
  colors.panel = {1, 2, 3, 255};
  colors.accent = {200, 0, 0, 255};
  const std::string css = tessik::core::banner_css(colors);
  // An alpha of 255 is written as 255 / 255 = 1.00.
  EXPECT_NE(css.find(".tessik-stuck-banner { background-color: rgba(1, 2, 3, 1.00);"), std::string::npos) << css;
  EXPECT_NE(css.find(".tessik-stuck-banner button.danger { background-color: rgba(200, 0, 0, 1.00);"),
            std::string::npos)
      << css;
  // The title colour does not follow the panel or accent colours set above.
  EXPECT_NE(css.find(".tessik-stuck-banner .title { color: rgba(255, 107, 107, 1.00);"), std::string::npos) << css;
}

}  // namespace
