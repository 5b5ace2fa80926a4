/*
 * Tests inline_scripts, which returns the bodies of script elements without a src attribute. It
 * matches tags in any case, skips tags like scripts, and does not take data-src for src.
 */
#include "html_scripts.h"

#include <gtest/gtest.h>

namespace {

using tessik::tools::inline_scripts;

TEST(InlineScripts, OnlyScriptsWithoutSource) {
  EXPECT_TRUE(inline_scripts("<script type=\"module\" src=\"/a.js\"></script>").empty());
  EXPECT_TRUE(inline_scripts("<html><body></body></html>").empty());
  const auto found = inline_scripts("<SCRIPT>alert(1)</script><script type=module>x()</SCRIPT><scripts>no</scripts>");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], "alert(1)");
  EXPECT_EQ(found[1], "x()");
  EXPECT_EQ(inline_scripts("<script data-src=\"x\">y</script>").size(), 1u);
}

}  // namespace
