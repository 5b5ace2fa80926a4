// Any request path through the key rules and the embedded table's lookup: a key is
// absolute and UTF-8, a lookup finds an entry only under its own path, and nothing
// reads outside the table.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/page_table.h"
#include "core/page_url.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

template <class Map>
void look_up(const Map& map, std::string_view key) {
  if (const auto* entry = map.find(key)) require(entry->path == key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view path(reinterpret_cast<const char*>(data), size);
  const tessik::assets::AssetTable& table = tessik::app::embedded_page();
  look_up(table.files, path);
  look_up(table.page_hashes, path);

  const std::string key = tessik::core::request_key(path);
  require(!key.empty() && key.front() == '/');
  require(tessik::core::utf8_lossy(key) == key);
  for (const std::string& candidate : tessik::core::candidate_keys(key)) {
    look_up(table.files, candidate);
    look_up(table.page_hashes, candidate);
  }
  require(tessik::assets::csp_hashes(table, key).size() >= table.script_hashes.size());
  return 0;
}
