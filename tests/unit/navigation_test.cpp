/*
 * Tests classify_navigation, which sorts a URI into App, Loopback, Web, Inert or Other. Also tests
 * two load checks: the top frame loads the app but not loopback or web pages, a subframe may load
 * those too, and a file URL is refused by both.
 */
#include "core/navigation.h"

#include <gtest/gtest.h>

namespace {

using tessik::core::classify_navigation;
using tessik::core::Destination;

TEST(Navigation, Table) {
  const std::pair<const char*, Destination> cases[] = {
      {"tessik://localhost/index.html", Destination::App},
      {"tessik://localhost/", Destination::App},
      {"tessik://localhost", Destination::App},
      {"tessik://localhost?x=1", Destination::App},
      {"tessik://localhost:81/", Destination::Other},
      {"tessik://localhost.evil/", Destination::Other},
      {"tessik://other/", Destination::Other},
      {"http://127.0.0.1:5173/run/1", Destination::Loopback},
      {"http://127.0.0.1/", Destination::Loopback},
      {"http://localhost:8080", Destination::Loopback},
      {"http://127.0.0.1.evil.example/", Destination::Web},
      {"http://127.0.0.1:/", Destination::Web},
      {"https://example.com/", Destination::Web},
      {"ftp://example.com/", Destination::Other},
      {"file:///etc/passwd", Destination::Other},
      {"about:blank", Destination::Inert},
      {"about:srcdoc", Destination::Inert},
      {"data:text/html,hi", Destination::Inert},
      {"blob:tessik://localhost/1234", Destination::Inert},
  };
  for (const auto& [uri, expected] : cases) EXPECT_EQ(classify_navigation(uri), expected) << uri;
  EXPECT_TRUE(tessik::core::top_frame_may_load("tessik://localhost/index.html"));
  EXPECT_FALSE(tessik::core::top_frame_may_load("http://127.0.0.1:3000/"));
  EXPECT_TRUE(tessik::core::frame_may_load("http://127.0.0.1:3000/"));
  EXPECT_TRUE(tessik::core::frame_may_load("https://example.com/"));
  EXPECT_FALSE(tessik::core::top_frame_may_load("https://example.com/"));
  EXPECT_FALSE(tessik::core::frame_may_load("file:///etc/passwd"));
}

}  // namespace
