// Any engine output, read in pieces of any size: the relay emits exactly the lines a
// plain split gives, up to the first line that is not UTF-8, and the relay's UTF-8 check
// agrees with the one the page server uses.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/page_url.h"
#include "engine/line_relay.h"
#include "engine/utf8.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

bool valid(std::string_view bytes) { return tessik::engine::is_valid_utf8(bytes); }

// The lines a whole-stream split gives: "\n" ends a line and drops one "\r" before it; a
// final unfinished line counts; an invalid line ends the stream.
std::vector<std::string> expected_lines(std::string_view stream) {
  std::vector<std::string> lines;
  while (!stream.empty()) {
    const std::size_t end = stream.find('\n');
    std::string line(stream.substr(0, end));
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.pop_back();
    if (!valid(line)) break;
    lines.push_back(std::move(line));
    if (end == std::string_view::npos) break;
    stream.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace

// The first byte sets the sizes in which the stream is read; the rest is the stream.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned pattern = data[0];
  const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
  require(valid(stream) == (tessik::core::utf8_lossy(stream) == stream));

  std::size_t offset = 0;
  unsigned step = 0;
  const tessik::engine::ReadSome read_some = [&](char* into, std::size_t room) -> ssize_t {
    const std::size_t piece = std::min<std::size_t>({room, stream.size() - offset, 1 + (pattern >> (step++ % 8)) % 97});
    std::memcpy(into, stream.data() + offset, piece);
    offset += piece;
    return static_cast<ssize_t>(piece);
  };
  std::vector<std::string> lines;
  tessik::engine::relay_lines(read_some, [&](std::string line) {
    require(line.find('\n') == std::string::npos && valid(line));
    lines.push_back(std::move(line));
  });
  require(lines == expected_lines(stream));
  return 0;
}
