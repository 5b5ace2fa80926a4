/*
 * Skips empty names, C, POSIX and any with "." or "@", turns underscores into hyphens, and keeps
 * only the first of duplicate tags, in input order.
 */
#include "core/preferred_languages.h"

#include <algorithm>

namespace tessik::core {

std::vector<std::string> preferred_languages(const std::vector<std::string_view>& locale_names) {
  std::vector<std::string> tags;
  for (std::string_view name : locale_names) {
    if (name.empty() || name == "C" || name == "POSIX") continue;
    if (name.find_first_of(".@") != std::string_view::npos) continue;
    std::string tag{name};
    std::replace(tag.begin(), tag.end(), '_', '-');
    if (std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.push_back(std::move(tag));
  }
  return tags;
}

}  // namespace tessik::core
