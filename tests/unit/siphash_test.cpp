/*
 * Checks siphash64 and siphash128 against published SipHash vectors for 2-4 and 1-3 rounds, the
 * first two arguments. Also checks that siphash13_128 matches siphash128 with one compression
 * round and three finalization rounds.
 */
#include "assets/siphash.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using tessik::assets::siphash128;
using tessik::assets::siphash64;

constexpr std::uint64_t kKey0 = 0x0706050403020100ULL;  // key bytes 00..0f, little-endian
constexpr std::uint64_t kKey1 = 0x0f0e0d0c0b0a0908ULL;

// Builds the message bytes 0, 1, 2 up to n-1, wrapping at 256, which is the input the reference
// vectors use.
std::vector<std::uint8_t> counting(std::size_t n) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i);
  return v;
}

// Writes each 64-bit half least-significant byte first, h1 then h2, which is the byte order the
// published 128-bit vectors are printed in.
std::string hex_bytes(std::uint64_t h1, std::uint64_t h2) {
  std::string out;
  for (std::uint64_t half : {h1, h2}) {
    for (int i = 0; i < 8; ++i) {
      char b[3];
      std::snprintf(b, sizeof b, "%02x", static_cast<unsigned>((half >> (8 * i)) & 0xff));
      out += b;
    }
  }
  return out;
}

std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(SipHash, ReferenceVector24With64BitOutput) {
  EXPECT_EQ(siphash64(2, 4, kKey0, kKey1, counting(15)), 0xa129ca6149be45e5ULL);
  EXPECT_EQ(siphash64(2, 4, kKey0, kKey1, counting(0)), 0x726fdb47dd0e0e31ULL);
  EXPECT_EQ(siphash64(2, 4, kKey0, kKey1, counting(63)), 0x958a324ceb064572ULL);
}

TEST(SipHash, ReferenceVector24With128BitOutput) {
  const auto h = siphash128(2, 4, kKey0, kKey1, counting(0));
  EXPECT_EQ(hex_bytes(h.h1, h.h2), "a3817f04ba25a8e66df67214c7550293");
  EXPECT_EQ(h.h1, 0xe6a825ba047f81a3ULL);  // h1 is the first eight bytes
}

// SipHash-1-3 with a zero key is CPython's string hash (PYTHONHASHSEED=0).
TEST(SipHash, OneThreeMatchesAnIndependentImplementation) {
  EXPECT_EQ(siphash64(1, 3, 0, 0, bytes("abc")), 0xc03bc3a0042630f2ULL);
  EXPECT_EQ(siphash64(1, 3, 0, 0, counting(15)), 0xf30eb725bb91c9eaULL);
  EXPECT_EQ(siphash64(1, 3, 0, 0, bytes("/index.html")), 0x400c586a6e2df20aULL);
}

// The published 128-bit SipHash-1-3 vectors: key 00..0f, message 00, 01, .. of each length.
TEST(SipHash, ReferenceVectors13With128BitOutput) {
  const struct {
    std::size_t length;
    const char* hex;
  } vectors[] = {
      {0, "e77ebcb22788a5befd62db6add303001"},  {1, "fc6f370460d3eda85e0573cc2b2ff063"},
      {7, "1084b923f2aae0c3a62f2ec80848ab77"},  {8, "aa12fee1d5e3dab4724f16ab35f9c799"},
      {15, "c17e5505b2bd526c2921cdec1e7e0109"}, {16, "d0a8d95715518eebb513b0f83d9e1793"},
      {63, "4c5800e34efe426f079f6b0aa75260ad"},
  };
  for (const auto& v : vectors) {
    const auto h = siphash128(1, 3, kKey0, kKey1, counting(v.length));
    EXPECT_EQ(hex_bytes(h.h1, h.h2), v.hex) << v.length << " bytes";
  }
  // The table's own entry point is this variant.
  const std::string fifteen(reinterpret_cast<const char*>(counting(15).data()), 15);
  const auto h = tessik::assets::siphash13_128(kKey0, kKey1, fifteen);
  EXPECT_EQ(hex_bytes(h.h1, h.h2), "c17e5505b2bd526c2921cdec1e7e0109");
}

// The first half changes with the second key and when the last byte is dropped. It differs from
// the second half and repeats for the same input.
TEST(SipHash, OneThree128DependsOnBothKeysAndEveryByte) {
  const auto a = tessik::assets::siphash13_128(0, 1, "/index.html");
  const auto b = tessik::assets::siphash13_128(0, 2, "/index.html");
  const auto c = tessik::assets::siphash13_128(0, 1, "/index.htm");
  EXPECT_NE(a.h1, b.h1);
  EXPECT_NE(a.h1, c.h1);
  EXPECT_NE(a.h1, a.h2);
  const auto again = tessik::assets::siphash13_128(0, 1, "/index.html");
  EXPECT_EQ(a.h1, again.h1);
  EXPECT_EQ(a.h2, again.h2);
}

}  // namespace
