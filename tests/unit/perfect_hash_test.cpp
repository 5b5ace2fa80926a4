/*
 * Builds perfect-hash layouts with build_perfect_hash and reads them back through PerfectHashMap.
 * Built keeps the entries in slot order, so map() can return the entry in the slot a key hashes
 * to, and find gives null for keys that were never stored.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "perfect_hash_builder.h"

namespace {

using tessik::assets::Displacement;
using tessik::assets::PerfectHashMap;

struct Entry {
  std::string path;
};

struct Built {
  tessik::tools::PerfectHashLayout layout;
  std::vector<Entry> entries;
  PerfectHashMap<Entry> map() const { return {layout.hash_key, layout.displacements, entries}; }
};

Built build(const std::vector<std::string>& keys) {
  Built b{tessik::tools::build_perfect_hash(keys), {}};
  // layout.slots[i] is the index into keys of the key placed in slot i, so each entry lands at its
  // own slot.
  for (std::size_t slot : b.layout.slots) b.entries.push_back({keys[slot]});
  return b;
}

std::vector<std::string> many_keys(int n) {
  std::vector<std::string> keys;
  for (int i = 0; i < n; ++i) keys.push_back("/assets/file-" + std::to_string(i * 7919) + ".js");
  return keys;
}

TEST(PerfectHash, EveryKeyHasItsOwnSlot) {
  for (int n : {1, 2, 5, 6, 161, 1000}) {
    const auto keys = many_keys(n);
    const Built b = build(keys);
    // There is one displacement pair per five keys, rounded up: 6 keys need 2 pairs and 161 keys
    // need 33.
    EXPECT_EQ(b.layout.displacements.size(), static_cast<std::size_t>((n + 4) / 5));
    std::set<std::size_t> slots(b.layout.slots.begin(), b.layout.slots.end());
    EXPECT_EQ(slots.size(), keys.size());
    for (const auto& k : keys) {
      const Entry* e = b.map().find(k);
      ASSERT_NE(e, nullptr) << k;
      EXPECT_EQ(e->path, k);
    }
  }
}

TEST(PerfectHash, TheSameKeysGiveTheSameLayout) {
  const auto keys = many_keys(161);
  const Built a = build(keys);
  const Built b = build(keys);
  EXPECT_EQ(a.layout.hash_key, b.layout.hash_key);
  EXPECT_EQ(a.layout.slots, b.layout.slots);
  ASSERT_EQ(a.layout.displacements.size(), b.layout.displacements.size());
  for (std::size_t i = 0; i < a.layout.displacements.size(); ++i) {
    EXPECT_EQ(a.layout.displacements[i].d0, b.layout.displacements[i].d0);
    EXPECT_EQ(a.layout.displacements[i].d1, b.layout.displacements[i].d1);
  }
}

TEST(PerfectHash, OneEntryHasTheZeroPairAndMatchesOnlyItself) {
  const Built b = build({"/index.html"});
  ASSERT_EQ(b.layout.displacements.size(), 1u);
  // With a single key, the pair 0, 0 already places it.
  EXPECT_EQ(b.layout.displacements[0].d0, 0u);
  EXPECT_EQ(b.layout.displacements[0].d1, 0u);
  EXPECT_NE(b.map().find("/index.html"), nullptr);
  EXPECT_EQ(b.map().find("/index.htm"), nullptr);
  EXPECT_EQ(b.map().find("/other.html"), nullptr);
}

TEST(PerfectHash, AnEmptyMapFindsNothing) {
  // With hash key 1, no displacements and no entries, find gives null and slot_of gives no value.
  PerfectHashMap<Entry> empty{1, {}, {}};
  EXPECT_EQ(empty.find("/index.html"), nullptr);
  EXPECT_FALSE(empty.slot_of("/index.html"));
}

}  // namespace
