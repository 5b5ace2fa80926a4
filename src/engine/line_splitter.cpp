/*
 * Keeps the bytes after the last newline in pending_ across feed calls and hands out each finished
 * line, less one trailing carriage return, until the sink refuses one.
 */
#include "engine/line_splitter.h"

#include <cstring>
#include <utility>

namespace tessik::engine {

bool LineSplitter::feed(std::string_view bytes, const LineSink& sink) {
  while (!bytes.empty()) {
    const void* newline = std::memchr(bytes.data(), '\n', bytes.size());
    if (newline == nullptr) {
      pending_.append(bytes);
      return true;
    }
    const auto length = static_cast<std::size_t>(static_cast<const char*>(newline) - bytes.data());
    std::string line;
    // With nothing pending, the line is copied straight from the input; otherwise it is appended
    // to pending_, which is then emptied.
    if (pending_.empty()) {
      line.assign(bytes.substr(0, length));
    } else {
      pending_.append(bytes.substr(0, length));
      line = std::exchange(pending_, std::string());
    }
    bytes.remove_prefix(length + 1);
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    if (!sink(std::move(line))) {
      return false;
    }
  }
  return true;
}

std::optional<std::string> LineSplitter::take_unfinished() {
  if (pending_.empty()) {
    return std::nullopt;
  }
  return std::exchange(pending_, std::string());
}

}  // namespace tessik::engine
