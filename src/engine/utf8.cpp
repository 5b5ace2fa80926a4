#include "engine/utf8.h"

#include <cstdint>
#include <cstring>

namespace tessik::engine {

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

bool in_range(unsigned char byte, unsigned char low, unsigned char high) { return byte >= low && byte <= high; }

// Length of the well-formed sequence that starts at `at`, or 0 when there is none.
// The ranges of the second byte are what excludes overlong forms, surrogates
// and code points above U+10FFFF.
std::size_t sequence_length(const unsigned char* at, std::size_t available) {
  const unsigned char lead = at[0];
  unsigned char second_low = 0x80;
  unsigned char second_high = 0xBF;
  std::size_t length = 0;
  if (in_range(lead, 0xC2, 0xDF)) {
    length = 2;
  } else if (in_range(lead, 0xE0, 0xEF)) {
    length = 3;
    if (lead == 0xE0) second_low = 0xA0;
    if (lead == 0xED) second_high = 0x9F;
  } else if (in_range(lead, 0xF0, 0xF4)) {
    length = 4;
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;
  } else {
    return 0;
  }
  if (available < length || !in_range(at[1], second_low, second_high)) {
    return 0;
  }
  for (std::size_t i = 2; i < length; ++i) {
    if (!in_range(at[i], 0x80, 0xBF)) return 0;
  }
  return length;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  std::size_t at = 0;
  while (at < size) {
    // Engine output is mostly ASCII: skip it eight bytes at a time.
    if (size - at >= 8) {
      std::uint64_t word;
      std::memcpy(&word, data + at, sizeof word);
      if ((word & kHighBits) == 0) {
        at += 8;
        continue;
      }
    }
    if (data[at] < 0x80) {
      ++at;
      continue;
    }
    const std::size_t length = sequence_length(data + at, size - at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

}  // namespace tessik::engine
