/*
 * Looks up and decompresses the embedded page files and collects the script hashes for a page's
 * content policy. A lookup hashes the path once, picks a displacement pair with g, computes the
 * slot from f1 and f2 and then compares the stored path, so a path absent from the table is turned
 * away by that comparison.
 */
#include "assets/asset_table.h"

#include <brotli/decode.h>

#include <array>
#include <memory>

#include "assets/siphash.h"

namespace tessik::assets {

KeyHashes key_hashes(std::uint64_t hash_key, std::string_view key) {
  // Keys 0 and hash_key; g is the high half of h1, f1 its low half, f2 the low half of h2.
  const Hash128 h = siphash13_128(0, hash_key, key);
  return {static_cast<std::uint32_t>(h.h1 >> 32), static_cast<std::uint32_t>(h.h1), static_cast<std::uint32_t>(h.h2)};
}

std::uint32_t slot_index(const KeyHashes& h, Displacement d, std::size_t entries) {
  // E.g. d0 = 2, f1 = 3, d1 = 5, f2 = 7 gives 18, and with 5 entries slot 3.
  const std::uint32_t mixed = d.d0 * h.f1 + d.d1 + h.f2;  // unsigned: wraps
  return static_cast<std::uint32_t>(mixed % entries);
}

std::optional<std::vector<std::uint8_t>> brotli_decode(std::span<const std::uint8_t> stream) {
  struct Free {
    void operator()(BrotliDecoderState* s) const { BrotliDecoderDestroyInstance(s); }
  };
  std::unique_ptr<BrotliDecoderState, Free> state{BrotliDecoderCreateInstance(nullptr, nullptr, nullptr)};
  if (!state) return std::nullopt;

  std::vector<std::uint8_t> out;
  out.reserve(stream.size());
  std::array<std::uint8_t, 4096> chunk;
  const std::uint8_t* next_in = stream.data();
  std::size_t avail_in = stream.size();
  for (;;) {
    std::uint8_t* next_out = chunk.data();
    std::size_t avail_out = chunk.size();
    const BrotliDecoderResult r =
        BrotliDecoderDecompressStream(state.get(), &avail_in, &next_in, &avail_out, &next_out, nullptr);
    // The output of every call is kept, including the last one before an error.
    out.insert(out.end(), chunk.data(), next_out);
    switch (r) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // Bytes after the end of the stream mean it was not one whole stream.
        if (avail_in != 0) return std::nullopt;
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        continue;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // truncated
      case BROTLI_DECODER_RESULT_ERROR:
        return std::nullopt;
    }
  }
}

std::optional<std::vector<std::uint8_t>> get(const AssetTable& table, std::string_view key) {
  const AssetEntry* entry = table.files.find(key);
  if (!entry) return std::nullopt;
  return brotli_decode(entry->data);
}

// A path without page hashes yields only the table-wide script hashes.
std::vector<std::string_view> csp_hashes(const AssetTable& table, std::string_view html_path) {
  std::vector<std::string_view> out;
  for (const HashSource& h : table.script_hashes) out.push_back(h.source);
  if (const PageHashes* page = table.page_hashes.find(html_path)) {
    for (const HashSource& h : page->sources) out.push_back(h.source);
  }
  return out;
}

}  // namespace tessik::assets
