/*
 * Reads the engine's output in kReadSize chunks and cuts them into lines with a LineSplitter. Each
 * valid UTF-8 line goes to emit; the first invalid line stops the loop unemitted.
 */
#include "engine/line_relay.h"

#include <cerrno>
#include <vector>

#include "engine/line_splitter.h"
#include "engine/utf8.h"

namespace tessik::engine {

bool relay_lines(const ReadSome& read_some, const EmitLine& emit) {
  bool spoke = false;
  const LineSink emit_valid = [&emit, &spoke](std::string line) {
    if (!is_valid_utf8(line)) {
      return false;
    }
    emit(std::move(line));
    spoke = true;
    return true;
  };
  std::vector<char> buffer(kReadSize);
  LineSplitter splitter;
  while (true) {
    const ssize_t count = read_some(buffer.data(), buffer.size());
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      return spoke;
    }
    if (count == 0) {
      // The unfinished tail is checked too, but its result is ignored because the stream has ended
      // anyway.
      if (auto last = splitter.take_unfinished()) {
        emit_valid(std::move(*last));
      }
      return spoke;
    }
    if (!splitter.feed({buffer.data(), static_cast<std::size_t>(count)}, emit_valid)) {
      return spoke;
    }
  }
}

}  // namespace tessik::engine
