// The embedded table of the page as it was built.
#include "assets/asset_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/page_table.h"

namespace {

namespace fs = std::filesystem;
using tessik::app::embedded_page;
using tessik::assets::AssetEntry;
using tessik::assets::AssetTable;

// Reads in binary, so the comparison is exact, byte for byte, with no newline translation.
std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each key is "/" plus the file's path relative to the build output, with forward slashes, so
// "dist/assets/app.js" gives "/assets/app.js".
std::vector<std::pair<std::string, fs::path>> built_files() {
  std::vector<std::pair<std::string, fs::path>> out;
  for (const auto& e : fs::recursive_directory_iterator(TESSIK_PAGE_DIST)) {
    if (e.is_regular_file())
      out.emplace_back("/" + fs::relative(e.path(), TESSIK_PAGE_DIST).generic_string(), e.path());
  }
  return out;
}

TEST(EmbeddedPage, HoldsEveryBuiltFileFoundWithOneProbe) {
  const AssetTable& table = embedded_page();
  const auto files = built_files();
  ASSERT_FALSE(files.empty());
  EXPECT_EQ(table.files.entries.size(), files.size());
  // One displacement per five entries, rounded up: 12 files give (12 + 4) / 5 = 3.
  EXPECT_EQ(table.files.displacements.size(), (files.size() + 4) / 5);
  for (const auto& [key, path] : files) {
    const auto slot = table.files.slot_of(key);
    ASSERT_TRUE(slot) << key;
    // slot_of gives the key's single slot, and the entry there must be the key itself, so a lookup
    // never needs a second probe.
    EXPECT_EQ(table.files.entries[*slot].path, key) << "the first probe must hit " << key;
    const auto bytes = tessik::assets::get(table, key);
    ASSERT_TRUE(bytes) << key;
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), read(path)) << key;
  }
}

TEST(EmbeddedPage, KeysAreAbsolute) {
  const AssetTable& table = embedded_page();
  EXPECT_TRUE(tessik::assets::get(table, "/index.html"));
  EXPECT_FALSE(tessik::assets::get(table, "index.html"));
  EXPECT_FALSE(tessik::assets::get(table, "/assets/not-there.js"));
  EXPECT_FALSE(tessik::assets::get(table, ""));
  for (const AssetEntry& e : table.files.entries) {
    EXPECT_TRUE(e.path == "/index.html" || e.path.starts_with("/")) << e.path;
  }
}

TEST(EmbeddedPage, AKeyInAnOccupiedSlotButOfAnotherLengthIsNotFound) {
  const AssetTable& table = embedded_page();
  int checked_length = 0, checked_bytes = 0;
  // Keys "/x0", "/x1", ... fall into occupied slots. The loop stops once it has seen three
  // occupants of another length and one of the same length with other bytes, or after 100000
  // tries. Exact hits are skipped, and only the length count must reach its target.
  for (int i = 0; i < 100000 && (checked_length < 3 || checked_bytes < 1); ++i) {
    const std::string key = "/x" + std::to_string(i);
    const auto slot = table.files.slot_of(key);
    ASSERT_TRUE(slot);
    const AssetEntry& occupant = table.files.entries[*slot];
    if (occupant.path.size() != key.size()) {
      ++checked_length;
    } else if (occupant.path != key) {
      ++checked_bytes;
    } else {
      continue;
    }
    EXPECT_EQ(table.files.find(key), nullptr) << key;
  }
  EXPECT_GE(checked_length, 3);
}

TEST(EmbeddedPage, ScriptHashesCoverEveryScriptSortedAndUnique) {
  const AssetTable& table = embedded_page();
  std::size_t scripts = 0;
  for (const auto& [key, path] : built_files()) scripts += key.ends_with(".js") || key.ends_with(".mjs");
  EXPECT_EQ(table.script_hashes.size(), scripts);
  std::vector<std::string_view> sources;
  for (const auto& h : table.script_hashes) {
    EXPECT_EQ(h.kind, tessik::assets::HashKind::Script);
    // 53 is one quote, "sha256-" (7), the 44-character base64 form of a 32-byte digest, and a
    // closing quote.
    EXPECT_EQ(h.source.size(), 53u) << h.source;
    EXPECT_TRUE(h.source.starts_with("'sha256-") && h.source.ends_with("='")) << h.source;
    sources.push_back(h.source);
  }
  EXPECT_TRUE(std::is_sorted(sources.begin(), sources.end()));
  // The list is already checked as sorted, so no equal neighbours means no duplicates.
  EXPECT_EQ(std::adjacent_find(sources.begin(), sources.end()), sources.end());
}

TEST(EmbeddedPage, TheDocumentNeedsNoHashesOfItsOwn) {
  const AssetTable& table = embedded_page();
  ASSERT_EQ(table.page_hashes.entries.size(), 1u);
  EXPECT_EQ(table.page_hashes.entries[0].path, "/index.html");
  EXPECT_TRUE(table.page_hashes.entries[0].sources.empty());
  EXPECT_EQ(table.page_hashes.displacements[0].d0, 0u);
  const auto for_index = tessik::assets::csp_hashes(table, "/index.html");
  const auto for_other = tessik::assets::csp_hashes(table, "/assets/x.css");
  EXPECT_EQ(for_index.size(), table.script_hashes.size());
  // The document has no hashes of its own, so it gets the same script hash list as any other path.
  EXPECT_EQ(for_index, for_other);
}

// A table of one entry whose stream is damaged in various ways.
std::optional<std::vector<std::uint8_t>> get_with(std::vector<std::uint8_t> stream) {
  // One entry and one displacement, so the lookup of "/index.html" reaches the damaged entry and
  // only its stream decides the result. The entry views the by-value parameter, which lives until
  // get returns.
  static const tessik::assets::Displacement pair[] = {{0, 0}};
  const AssetEntry entry{"/index.html", stream};
  const AssetTable table{{7, pair, {&entry, 1}}, {}, {7, {}, {}}};
  return tessik::assets::get(table, "/index.html");
}

TEST(EmbeddedPage, ACorruptStreamCountsAsNotFound) {
  const AssetEntry* index = embedded_page().files.find("/index.html");
  ASSERT_NE(index, nullptr);
  const std::vector<std::uint8_t> good(index->data.begin(), index->data.end());
  // The untouched stream must decode, so each failure below comes from the damage alone.
  ASSERT_TRUE(get_with(good));

  auto truncated = good;
  truncated.resize(good.size() / 2);
  EXPECT_FALSE(get_with(truncated));

  auto trailing = good;
  trailing.push_back(0x42);
  // One extra byte after a complete stream must also be rejected, not ignored.
  EXPECT_FALSE(get_with(trailing));

  EXPECT_FALSE(get_with({0xff, 0xff, 0xff, 0xff, 0xff, 0xff}));
  // An empty stream counts as not found, the same as a damaged one.
  EXPECT_FALSE(get_with({}));
}

}  // namespace
