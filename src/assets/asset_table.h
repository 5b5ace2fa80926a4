// The embedded file table: the page's files, each one Brotli stream, found by their
// absolute path through a perfect hash, with the content-security hashes of the scripts.
// The generator in tools/ writes the data; the host reads it. Both use this code, so the
// slot that the generator chose is the slot that the lookup computes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tessik::assets {

struct Displacement {
  std::uint32_t d0;
  std::uint32_t d1;
};

// The three numbers that place a key: g picks the displacement pair, f1 and f2 the slot.
struct KeyHashes {
  std::uint32_t g;
  std::uint32_t f1;
  std::uint32_t f2;
};

KeyHashes key_hashes(std::uint64_t hash_key, std::string_view key);

// (d0 * f1 + d1 + f2) in wrapping 32-bit arithmetic, modulo the number of entries.
std::uint32_t slot_index(const KeyHashes& h, Displacement d, std::size_t entries);

template <class Entry>
struct PerfectHashMap {
  std::uint64_t hash_key;
  std::span<const Displacement> displacements;
  std::span<const Entry> entries;  // in slot order

  // The slot a key lands in; none when the map is empty.
  std::optional<std::size_t> slot_of(std::string_view key) const {
    if (displacements.empty() || entries.empty()) return std::nullopt;
    const KeyHashes h = key_hashes(hash_key, key);
    return slot_index(h, displacements[h.g % displacements.size()], entries.size());
  }

  // One hash and one probe; no allocation.
  const Entry* find(std::string_view key) const {
    const auto slot = slot_of(key);
    if (!slot) return nullptr;
    const Entry& e = entries[*slot];
    if (e.path.size() != key.size() || e.path != key) return nullptr;
    return &e;
  }
};

struct AssetEntry {
  std::string_view path;               // "/index.html" or "/assets/<name>"
  std::span<const std::uint8_t> data;  // one complete Brotli stream of the file
};

enum class HashKind { Script, Style };

struct HashSource {
  HashKind kind;
  std::string_view source;  // as written in a policy: 'sha256-<base64>'
};

struct PageHashes {
  std::string_view path;
  std::span<const HashSource> sources;
};

struct AssetTable {
  PerfectHashMap<AssetEntry> files;
  std::span<const HashSource> script_hashes;
  PerfectHashMap<PageHashes> page_hashes;
};

// The file's decompressed bytes, or none when the path is not in the table or its
// stream does not decode. Decompresses again on every call.
std::optional<std::vector<std::uint8_t>> get(const AssetTable& table, std::string_view key);

// The sources that the script directive of an HTML file's policy holds besides 'self':
// every script hash, then those that the page itself needs.
std::vector<std::string_view> csp_hashes(const AssetTable& table, std::string_view html_path);

// Decodes one whole Brotli stream; none when it is not one.
std::optional<std::vector<std::uint8_t>> brotli_decode(std::span<const std::uint8_t> stream);

}  // namespace tessik::assets
