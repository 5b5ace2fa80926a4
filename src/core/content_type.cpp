/*
 * Picks a served file's content type in three steps. First it looks up the key's lowercased
 * extension in a fixed table. If that fails, it checks signature bytes for a few binary formats,
 * then the first non-space text of the file for HTML and SVG. When none of these match, it falls
 * back to a generic binary type.
 */
#include "core/content_type.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace tessik::core {
namespace {

struct Known {
  std::string_view extension;
  std::string_view type;
};

// Keys are lowercased before lookup, and only the part from the last dot counts, so "A.MIN.JS"
// finds ".js".
constexpr Known kByExtension[] = {
    {".html", "text/html"},        {".htm", "text/html"},         {".js", "text/javascript"},
    {".mjs", "text/javascript"},   {".cjs", "text/javascript"},   {".css", "text/css"},
    {".svg", "image/svg+xml"},     {".json", "application/json"}, {".map", "application/json"},
    {".wasm", "application/wasm"}, {".png", "image/png"},         {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},       {".gif", "image/gif"},         {".webp", "image/webp"},
    {".ico", "image/x-icon"},      {".woff", "font/woff"},        {".woff2", "font/woff2"},
    {".ttf", "font/ttf"},          {".otf", "font/otf"},          {".txt", "text/plain"},
};

bool starts_with(std::span<const std::uint8_t> bytes, std::string_view magic) {
  return bytes.size() >= magic.size() &&
         std::equal(magic.begin(), magic.end(), bytes.begin(),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// Only leading whitespace is skipped, and at most 64 characters are kept, so "  <!DOCTYPE HTML>"
// becomes "<!doctype html>".
std::string lowered_head(std::span<const std::uint8_t> bytes) {
  std::string head;
  for (std::size_t i = 0; i < bytes.size() && head.size() < 64; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (head.empty() && std::isspace(c)) continue;
    head.push_back(static_cast<char>(std::tolower(c)));
  }
  return head;
}

}  // namespace

std::string_view content_type(std::string_view key, std::span<const std::uint8_t> bytes) {
  std::string lower(key);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const std::size_t slash = lower.rfind('/');
  const std::size_t dot = lower.rfind('.');
  // A dot before the last slash belongs to a directory, as in "/v1.2/readme": such a key has no
  // extension and goes on to the byte checks.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    const std::string_view ext = std::string_view(lower).substr(dot);
    for (const Known& k : kByExtension) {
      if (k.extension == ext) return k.type;
    }
  }
  if (starts_with(bytes, "\x89PNG\r\n\x1a\n")) return "image/png";
  if (starts_with(bytes, "wOFF")) return "font/woff";
  if (starts_with(bytes, "wOF2")) return "font/woff2";
  // The wasm signature begins with a NUL byte, so its length is given explicitly; built from the
  // literal alone, the view would stop at the NUL and be empty.
  if (starts_with(bytes, std::string_view("\0asm", 4))) return "application/wasm";
  const std::string head = lowered_head(bytes);
  if (head.starts_with("<!doctype html") || head.starts_with("<html")) return "text/html";
  if (head.starts_with("<svg") || head.starts_with("<?xml")) return "image/svg+xml";
  return "application/octet-stream";
}

}  // namespace tessik::core
