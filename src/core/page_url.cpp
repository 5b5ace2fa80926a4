/*
 * Turns a percent-encoded request path into a table key. Decoding yields raw bytes, which are then
 * mended into UTF-8 with the replacement character, and the result gets exactly one leading slash.
 * Candidate keys then add the HTML fallbacks tried in order.
 */
#include "core/page_url.h"

namespace tessik::core {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the valid UTF-8 sequence at the start of `s`, or of the maximal prefix
// of one that cannot be completed (as a negative number; at least one byte).
int utf8_sequence(std::string_view s) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  // `s` must not be empty; the caller loops only while bytes remain.
  const unsigned char c = b(0);
  if (c < 0x80) return 1;
  int need;
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    // The narrowed range for the second byte refuses overlong forms, such as E0 80 80 for U+0000.
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return -1;
  }
  for (int i = 1; i <= need; ++i) {
    // A cut-off sequence returns minus the bytes seen: "\xE2\x82" at the end gives -2, so both
    // bytes share one replacement.
    if (static_cast<std::size_t>(i) >= s.size()) return -i;
    const unsigned char cc = b(i);
    const unsigned char l = i == 1 ? lo : 0x80;
    const unsigned char h = i == 1 ? hi : 0xBF;
    if (cc < l || cc > h) return -i;
  }
  return need + 1;
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const int n = utf8_sequence(bytes);
    if (n > 0) {
      out.append(bytes.substr(0, n));
      bytes.remove_prefix(n);
    } else {
      out.append(kReplacement);
      bytes.remove_prefix(-n);
    }
  }
  return out;
}

std::string percent_decode_lossy(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both hex digits must be present, so "%4" at the end stays literal.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = hex_value(text[i + 1]);
      const int lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        bytes.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    bytes.push_back(text[i]);
  }
  return utf8_lossy(bytes);
}

std::string request_key(std::string_view encoded_path) {
  // Only one trailing slash goes: "/docs/" becomes "/docs", and "/" becomes "/index.html".
  if (!encoded_path.empty() && encoded_path.back() == '/') encoded_path.remove_suffix(1);
  std::string path = percent_decode_lossy(encoded_path);
  if (path.empty()) {
    path = "index.html";
  } else if (path.front() == '/') {
    path.erase(0, 1);
  }
  return "/" + path;
}

std::array<std::string, 4> candidate_keys(std::string_view key) {
  const std::string k(key);
  // For "/docs" this gives "/docs", "/docs.html", "/docs/index.html" and "/index.html".
  return {k, k + ".html", k + "/index.html", "/index.html"};
}

}  // namespace tessik::core
