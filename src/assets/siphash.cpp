/*
 * Computes SipHash with caller-chosen round counts in 64- or 128-bit output form. absorb sets up
 * the state from the keys, feeds the message in 8-byte little-endian words and a final word
 * carrying the length; the two public functions then apply their finalisation marks and run the
 * finishing rounds.
 */
#include "assets/siphash.h"

#include <bit>

namespace tessik::assets {
namespace {

struct State {
  std::uint64_t v0, v1, v2, v3;

  // The 128-bit form already differs at the start, by the extra 0xee in v1.
  State(std::uint64_t k0, std::uint64_t k1, bool wide)
      : v0(k0 ^ 0x736f6d6570736575ULL),
        v1(k1 ^ 0x646f72616e646f6dULL ^ (wide ? 0xeeULL : 0)),
        v2(k0 ^ 0x6c7967656e657261ULL),
        v3(k1 ^ 0x7465646279746573ULL) {}

  void round() {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }

  void compress(std::uint64_t m, int c) {
    v3 ^= m;
    for (int i = 0; i < c; ++i) round();
    v0 ^= m;
  }

  std::uint64_t finish(int d) {
    for (int i = 0; i < d; ++i) round();
    return v0 ^ v1 ^ v2 ^ v3;
  }
};

// Reads n bytes, n at most 8, little-endian into the low end; n = 0 gives 0.
std::uint64_t load_le(const std::uint8_t* p, std::size_t n) {
  std::uint64_t m = 0;
  for (std::size_t i = 0; i < n; ++i) m |= std::uint64_t{p[i]} << (8 * i);
  return m;
}

// Absorbs the message and its length byte; returns the state ready for finalisation.
State absorb(int c, std::uint64_t k0, std::uint64_t k1, bool wide, std::span<const std::uint8_t> data) {
  State s(k0, k1, wide);
  // E.g. 13 bytes: one full word of bytes 0 to 7, then a last word of bytes 8 to 12 with 13 in its
  // top byte; the length counts modulo 256.
  const std::size_t full = data.size() / 8 * 8;
  for (std::size_t i = 0; i < full; i += 8) s.compress(load_le(data.data() + i, 8), c);
  std::uint64_t last = load_le(data.data() + full, data.size() - full);
  last |= std::uint64_t{data.size() & 0xff} << 56;
  s.compress(last, c);
  return s;
}

}  // namespace

std::uint64_t siphash64(int c, int d, std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> data) {
  State s = absorb(c, k0, k1, false, data);
  s.v2 ^= 0xff;
  return s.finish(d);
}

Hash128 siphash128(int c, int d, std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> data) {
  State s = absorb(c, k0, k1, true, data);
  s.v2 ^= 0xee;
  const std::uint64_t h1 = s.finish(d);
  // The second half continues from the state the first finish left.
  s.v1 ^= 0xdd;
  const std::uint64_t h2 = s.finish(d);
  return {h1, h2};
}

}  // namespace tessik::assets
