#include "core/page_url.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using tessik::core::candidate_keys;
using tessik::core::percent_decode_lossy;
using tessik::core::request_key;

struct KeyCase {
  const char* path;
  const char* key;
};

TEST(RequestKey, Table) {
  const KeyCase cases[] = {
      {"", "/index.html"},   // empty path: the start document
      {"/", "/index.html"},  // one trailing "/" dropped, then empty
      {"/index.html", "/index.html"},
      {"/assets/app.js", "/assets/app.js"},
      {"/assets/", "/assets"},  // one trailing "/" only
      {"/assets//", "/assets/"},
      {"/GitHub%20Dark-BC5WnOZD.js", "/GitHub Dark-BC5WnOZD.js"},
      {"/assets/%FF.js", "/assets/\xEF\xBF\xBD.js"},  // not UTF-8: U+FFFD
      {"/%E2%82", "/\xEF\xBF\xBD"},                   // a cut sequence is one U+FFFD
      {"/%C3%A9t%C3%A9", "/\xC3\xA9t\xC3\xA9"},       // UTF-8 decodes as it is
      {"/100%", "/100%"},                             // a lone "%" stays
      {"/%zz", "/%zz"},
      {"/%2F", "//"},
      {"index.html", "/index.html"},  // no leading "/": one is added
  };
  for (const KeyCase& c : cases) EXPECT_EQ(request_key(c.path), c.key) << c.path;
}

TEST(RequestKey, FallbacksInOrder) {
  const std::array<std::string, 4> expected{"/assets", "/assets.html", "/assets/index.html", "/index.html"};
  EXPECT_EQ(candidate_keys("/assets"), expected);
  const auto for_index = candidate_keys("/index.html");
  EXPECT_EQ(for_index[0], "/index.html");
  EXPECT_EQ(for_index[3], "/index.html");
}

TEST(PercentDecode, InvalidUtf8BecomesReplacementCharacters) {
  EXPECT_EQ(percent_decode_lossy("%FF%FE"), "\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(percent_decode_lossy("%C0%80"), "\xEF\xBF\xBD\xEF\xBF\xBD");                 // overlong
  EXPECT_EQ(percent_decode_lossy("%ED%A0%80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
  EXPECT_EQ(percent_decode_lossy("%F4%90%80%80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(percent_decode_lossy("%F0%9F%98%80"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(percent_decode_lossy("a%00b"), std::string("a\0b", 3));
}

}  // namespace
