/*
 * Checks three parts of the core config record. main_window_config returns fixed values for the
 * main window. parse_semver accepts major.minor.patch with optional pre-release and build parts.
 * parse_url splits a URL into scheme, host, port and path.
 */
#include "core/config_record.h"

#include <gtest/gtest.h>

namespace {

using namespace tessik::core;

TEST(AppContext, TheMainWindowRecord) {
  const WindowConfig w = main_window_config();
  EXPECT_EQ(w.label, "main");
  EXPECT_TRUE(w.create);
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.title, "Tessik");
  EXPECT_EQ(w.width, 1100);
  EXPECT_EQ(w.height, 720);
  EXPECT_EQ(w.min_width, 480);
  EXPECT_EQ(w.min_height, 320);
  EXPECT_FALSE(w.decorations);
  EXPECT_FALSE(w.drag_drop_enabled);
  EXPECT_EQ(w.background.r, 40);
  EXPECT_EQ(w.background.g, 42);
  EXPECT_EQ(w.background.b, 54);
  EXPECT_EQ(w.background.a, 255);
}

TEST(AppContext, SemanticVersions) {
  const auto v = parse_semver("1.0.0");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->major, 1u);
  EXPECT_EQ(v->minor, 0u);
  EXPECT_EQ(v->patch, 0u);
  EXPECT_TRUE(v->pre.empty());
  EXPECT_TRUE(v->build.empty());
  const auto full = parse_semver("2.10.3-rc.1+build.5");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->minor, 10u);
  EXPECT_EQ(full->pre, "rc.1");
  EXPECT_EQ(full->build, "build.5");
  // Each rejected form breaks one rule: two or four numeric parts, a leading zero, a non-digit
  // part, empty input, or a '-' or '+' with nothing after it.
  for (const char* bad : {"1.0", "1.0.0.0", "01.0.0", "1.a.0", "", "1.0.0-", "1.0.0+"}) {
    EXPECT_FALSE(parse_semver(bad)) << bad;
  }
}

TEST(AppContext, Urls) {
  const auto u = parse_url("http://localhost:1420/");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->scheme, "http");
  EXPECT_EQ(u->host, "localhost");
  EXPECT_EQ(u->port, 1420);
  EXPECT_EQ(u->path, "/");
  // A URL with no scheme, an empty host or a port of 99999 gives no value.
  EXPECT_FALSE(parse_url("localhost:1420"));
  EXPECT_FALSE(parse_url("http://:1420/"));
  EXPECT_FALSE(parse_url("http://host:99999/"));
}

}  // namespace
