#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>

namespace tessik::engine {

// Largest single read from the engine's standard output.
constexpr std::size_t kReadSize = 8192;

// Reads at most `size` bytes into `into`: the count, 0 at the end of the
// stream, or -1 with errno set, like read(2).
using ReadSome = std::function<ssize_t(char* into, std::size_t size)>;

// Hands one engine line, or the loss notice, to the page. Must not wait for
// the main thread: the main thread may be waiting for the engine lock.
using EmitLine = std::function<void(std::string line)>;

// Called before each read of the engine's output, with no lock held: it may wait
// until the page has taken the lines emitted so far, and the engine's output then
// waits for the reader.
using PaceReads = std::function<void()>;

// Relays one engine's output until it ends: the end of the stream, a read
// error, or a line that is not valid UTF-8 (which is not emitted). A final
// line without "\n" is emitted at the end of the stream; one pending at a read
// error is dropped. Answers whether any line was emitted.
bool relay_lines(const ReadSome& read_some, const EmitLine& emit);

}  // namespace tessik::engine
