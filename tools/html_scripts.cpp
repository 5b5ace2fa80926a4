/*
 * Extracts inline script bodies by scanning a lowercased copy for script tags, dropping those
 * whose attributes include src, and cutting each body from the original text so its case is kept.
 */
#include "html_scripts.h"

#include <algorithm>
#include <cctype>
#include <regex>

namespace tessik::tools {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

std::vector<std::string> inline_scripts(std::string_view html) {
  const std::string folded = lower(html);
  // Matches src only as a whole attribute name, at the start or after whitespace, so data-src=
  // does not count.
  static const std::regex src_attribute(R"((^|\s)src\s*=)");
  std::vector<std::string> out;
  std::size_t pos = 0;
  while ((pos = folded.find("<script", pos)) != std::string::npos) {
    const std::size_t after_name = pos + 7;
    if (after_name >= folded.size()) break;
    const char next = folded[after_name];
    // Skips longer tag names such as <scripts and resumes after the matched prefix.
    if (next != '>' && !std::isspace(static_cast<unsigned char>(next)) && next != '/') {
      pos = after_name;
      continue;
    }
    const std::size_t tag_end = folded.find('>', after_name);
    if (tag_end == std::string::npos) break;
    const std::size_t close = folded.find("</script", tag_end + 1);
    if (close == std::string::npos) break;
    const std::string attributes = folded.substr(after_name, tag_end - after_name);
    if (!std::regex_search(attributes, src_attribute)) {
      // Offsets found in the folded copy index the original too, since lowering each byte keeps
      // the length.
      out.emplace_back(html.substr(tag_end + 1, close - tag_end - 1));
    }
    // Jumps past "</script" (8 characters).
    pos = close + 8;
  }
  return out;
}

}  // namespace tessik::tools
