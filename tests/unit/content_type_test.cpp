/*
 * Tests content_type, which picks a MIME type for an asset key from its extension first. When the
 * extension settles nothing, it looks at the leading bytes passed with the key, and falls back to
 * application/octet-stream. Also tests is_html on a few keys.
 */
#include "core/content_type.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The byte buffer is static so the bytes handed to content_type outlive the call; each call
// overwrites it.
std::string_view type_of(std::string_view key, std::string_view head = "") {
  static std::vector<std::uint8_t> bytes;
  bytes.assign(head.begin(), head.end());
  return tessik::core::content_type(key, bytes);
}

TEST(ContentType, ByName) {
  EXPECT_EQ(type_of("/index.html"), "text/html");
  EXPECT_EQ(type_of("/assets/index-D1cKreOY.js"), "text/javascript");
  EXPECT_EQ(type_of("/assets/GitHub Dark-BC5WnOZD.js"), "text/javascript");
  // Extension matching ignores case, so .CSS still gives text/css.
  EXPECT_EQ(type_of("/assets/App.CSS"), "text/css");
  EXPECT_EQ(type_of("/icon.svg"), "image/svg+xml");
  EXPECT_EQ(type_of("/assets/codicon.ttf"), "font/ttf");
  EXPECT_EQ(type_of("/assets/a.woff"), "font/woff");
  EXPECT_EQ(type_of("/assets/a.woff2"), "font/woff2");
  EXPECT_EQ(type_of("/assets/x.json"), "application/json");
}

TEST(ContentType, ByContentWhenTheNameDoesNotSettleIt) {
  EXPECT_EQ(type_of("/assets/blob", "wOF2...."), "font/woff2");
  EXPECT_EQ(type_of("/assets/blob", "wOFF...."), "font/woff");
  // Leading spaces before the doctype do not stop the HTML sniff.
  EXPECT_EQ(type_of("/page", "  <!DOCTYPE html><html>"), "text/html");
  EXPECT_EQ(type_of("/picture", "<svg xmlns="), "image/svg+xml");
  // A dot in a folder name gives no extension here, so the PNG signature decides the type.
  EXPECT_EQ(type_of("/assets.d/blob", "\x89PNG\r\n\x1a\n"), "image/png");
  EXPECT_EQ(type_of("/assets/blob", "something"), "application/octet-stream");
  EXPECT_EQ(type_of("/assets.v2/blob"), "application/octet-stream");  // a dot in a folder is no extension
}

TEST(ContentType, HtmlKeys) {
  EXPECT_TRUE(tessik::core::is_html("/index.html"));
  EXPECT_FALSE(tessik::core::is_html("/index.htm"));
  EXPECT_FALSE(tessik::core::is_html("/html"));
}

}  // namespace
