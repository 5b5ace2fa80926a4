// SipHash (Aumasson and Bernstein) over a byte string with two 64-bit keys.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tessik::assets {

struct Hash128 {
  std::uint64_t h1;  // the first eight output bytes, read little-endian
  std::uint64_t h2;  // the last eight output bytes, read little-endian
};

// The published algorithm with `c` compression and `d` finalisation rounds.
std::uint64_t siphash64(int c, int d, std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> data);
Hash128 siphash128(int c, int d, std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> data);

// SipHash-1-3 in its 128-bit output form: the hash of the embedded file table.
inline Hash128 siphash13_128(std::uint64_t k0, std::uint64_t k1, std::string_view text) {
  return siphash128(1, 3, k0, k1, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

}  // namespace tessik::assets
