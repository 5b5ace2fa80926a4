/*
 * Searches for one hash key under which every key set gets a collision-free layout: try_layout
 * buckets keys by g and places buckets largest first by scanning displacement pairs, and
 * build_perfect_hashes draws keys from the seeded generator until every set succeeds.
 */
#include "perfect_hash_builder.h"

#include <algorithm>
#include <optional>
#include <random>

namespace tessik::tools {
namespace {

constexpr std::size_t kBucketSize = 5;
constexpr std::uint64_t kSeed = 0x7e551c0ffee5eedULL;

std::optional<PerfectHashLayout> try_layout(const std::vector<std::string>& keys, std::uint64_t hash_key) {
  const std::size_t n = keys.size();
  std::vector<assets::KeyHashes> hashes;
  hashes.reserve(n);
  for (const std::string& k : keys) hashes.push_back(assets::key_hashes(hash_key, k));

  // Ceiling division: 12 keys give 3 buckets.
  const std::size_t bucket_count = (n + kBucketSize - 1) / kBucketSize;
  std::vector<std::vector<std::size_t>> buckets(bucket_count);
  for (std::size_t i = 0; i < n; ++i) buckets[hashes[i].g % bucket_count].push_back(i);
  std::vector<std::size_t> order(bucket_count);
  for (std::size_t i = 0; i < bucket_count; ++i) order[i] = i;
  // A stable sort keeps equal-sized buckets in index order, so the same keys always give the same
  // layout.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return buckets[a].size() > buckets[b].size(); });

  PerfectHashLayout layout{hash_key, std::vector<assets::Displacement>(bucket_count, {0, 0}), {}};
  std::vector<std::optional<std::size_t>> slots(n);
  // Tagging with the current generation catches two keys of one bucket landing on the same slot,
  // without clearing an array before each attempt.
  std::vector<std::uint64_t> tried(n, 0);  // generation in which a slot was taken on trial
  std::uint64_t generation = 0;
  std::vector<std::pair<std::size_t, std::size_t>> placed;

  for (std::size_t b : order) {
    bool done = false;
    // d0 and d1 each stay below n, so a bucket gets at most n² attempts before the hash key is
    // abandoned.
    for (std::uint32_t d0 = 0; d0 < n && !done; ++d0) {
      for (std::uint32_t d1 = 0; d1 < n && !done; ++d1) {
        placed.clear();
        ++generation;
        bool fits = true;
        for (std::size_t key : buckets[b]) {
          const std::size_t slot = assets::slot_index(hashes[key], {d0, d1}, n);
          if (slots[slot] || tried[slot] == generation) {
            fits = false;
            break;
          }
          tried[slot] = generation;
          placed.emplace_back(slot, key);
        }
        if (!fits) continue;
        layout.displacements[b] = {d0, d1};
        // Slots are committed only after the whole bucket fits, so a failed pair leaves no trace.
        for (auto [slot, key] : placed) slots[slot] = key;
        done = true;
      }
    }
    if (!done) return std::nullopt;
  }
  // n keys went to n distinct slots, so every slot is filled.
  for (const auto& s : slots) layout.slots.push_back(*s);
  return layout;
}

}  // namespace

PerfectHashLayout build_perfect_hash(const std::vector<std::string>& keys) {
  return build_perfect_hashes({keys}).front();
}

std::vector<PerfectHashLayout> build_perfect_hashes(const std::vector<std::vector<std::string>>& key_sets) {
  std::mt19937_64 rng(kSeed);
  for (;;) {
    const std::uint64_t hash_key = rng();
    std::vector<PerfectHashLayout> layouts;
    for (const auto& keys : key_sets) {
      // An empty set gets an empty layout with the shared key, because try_layout would take a
      // modulo by zero buckets.
      auto layout = keys.empty() ? std::optional(PerfectHashLayout{hash_key, {}, {}}) : try_layout(keys, hash_key);
      if (!layout) break;
      layouts.push_back(std::move(*layout));
    }
    // A break leaves the list short, so the next hash key is drawn.
    if (layouts.size() == key_sets.size()) return layouts;
  }
}

}  // namespace tessik::tools
