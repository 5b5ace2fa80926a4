/*
 * Scans the directory for an entry whose name starts with renderD; a missing or unreadable
 * directory, or any iteration error, gives false.
 */
#include "core/render_node.h"

#include <string_view>

namespace tessik::core {

bool has_render_node(const std::filesystem::path& dri_dir) {
  std::error_code ec;
  for (std::filesystem::directory_iterator entry(dri_dir, ec), end; !ec && entry != end; entry.increment(ec)) {
    const std::string name = entry->path().filename().string();
    if (std::string_view(name).starts_with("renderD")) return true;
  }
  return false;
}

}  // namespace tessik::core
