// Chooses the hash key and displacement pairs of a perfect-hash map at build time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "assets/asset_table.h"

namespace tessik::tools {

struct PerfectHashLayout {
  std::uint64_t hash_key = 0;
  std::vector<assets::Displacement> displacements;
  std::vector<std::size_t> slots;  // slots[i] = index into the keys of the entry in slot i
};

// Keys are grouped into buckets of about five by g; the fullest bucket is placed first,
// trying displacement pairs (d0, d1) in order until all of its keys fall into free,
// distinct slots. A hash key for which some bucket finds no pair is replaced by the
// next one from a generator with a fixed seed, so the same keys give the same layout.
PerfectHashLayout build_perfect_hash(const std::vector<std::string>& keys);

// One layout per key set, all computed with one hash key: the maps of one table are
// written with a single key, so each must have been placed with it.
std::vector<PerfectHashLayout> build_perfect_hashes(const std::vector<std::vector<std::string>>& key_sets);

}  // namespace tessik::tools
