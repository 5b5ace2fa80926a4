// The window icon from raw pixels. Run under AddressSanitizer too, whose leak check
// fails the test when the icon keeps a reference it should have dropped.
#include "shell/window_icon.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using tessik::core::Icon;
using tessik::shell::icon_pixbuf;

// Two by one: an opaque red pixel, then a half-transparent blue one.
constexpr std::array<std::uint8_t, 8> kPixels{255, 0, 0, 255, 0, 0, 255, 128};

TEST(WindowIcon, DrawsThePixelsAsGiven) {
  const auto pixbuf = icon_pixbuf(Icon{2, 1, kPixels});
  ASSERT_TRUE(pixbuf);
  EXPECT_EQ(gdk_pixbuf_get_width(pixbuf.get()), 2);
  EXPECT_EQ(gdk_pixbuf_get_height(pixbuf.get()), 1);
  EXPECT_TRUE(gdk_pixbuf_get_has_alpha(pixbuf.get()));
  const guint8* drawn = gdk_pixbuf_read_pixels(pixbuf.get());
  EXPECT_EQ(std::vector<std::uint8_t>(drawn, drawn + 8), std::vector<std::uint8_t>(kPixels.begin(), kPixels.end()));
}

TEST(WindowIcon, RefusesPixelsThatDoNotFillTheSize) {
  for (const Icon& icon : {Icon{2, 2, kPixels}, Icon{1, 1, kPixels}, Icon{0, 0, {}}}) {
    EXPECT_FALSE(icon_pixbuf(icon)) << icon.width << " by " << icon.height;
  }
}

}  // namespace
