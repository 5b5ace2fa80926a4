/*
 * Feeds relay_lines a scripted read function and collects the lines it emits. Covers line cutting,
 * CR handling, UTF-8 checks across read boundaries, read errors and one very large line.
 */
#include "engine/line_relay.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <vector>

namespace tessik::engine {
namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

// One answer of the fake read: bytes, or a failure with errno `error`.
struct Read {
  std::string bytes;
  // Nonzero makes this read fail with that errno, and its bytes are not used.
  int error = 0;
};

// Relays the reads in order; after the last one the stream ends.
Lines relay(std::deque<Read> reads) {
  Lines lines;
  // Hands out at most size bytes of the front read and keeps the rest for the next call, so one
  // scripted read can span several calls; returning 0 ends the stream.
  const ReadSome read_some = [&reads](char* into, std::size_t size) -> ssize_t {
    if (reads.empty()) return 0;
    Read& next = reads.front();
    if (next.error != 0) {
      errno = next.error;
      reads.pop_front();
      return -1;
    }
    const std::size_t count = std::min(size, next.bytes.size());
    std::memcpy(into, next.bytes.data(), count);
    next.bytes.erase(0, count);
    if (next.bytes.empty()) reads.pop_front();
    return static_cast<ssize_t>(count);
  };
  relay_lines(read_some, [&lines](std::string line) { lines.push_back(std::move(line)); });
  return lines;
}

TEST(LineRelay, CutsLinesAndStopsAtTheFirstLineThatIsNotUtf8) {
  const struct {
    const char* name;
    std::deque<Read> reads;
    Lines lines;
  } cases[] = {
      {"CRLF loses both characters", {{"a\r\n"}, {"b\n"}}, {"a", "b"}},
      {"a lone CR stays", {{"a\rb\n"}}, {"a\rb"}},
      {"only one CR goes", {{"a\r\r\n"}}, {"a\r"}},
      {"CR and LF split across reads", {{"a\r"}, {"\n"}}, {"a"}},
      {"a final line without LF is emitted", {{"a\nlast"}}, {"a", "last"}},
      {"a final CR stays", {{"x\r"}}, {"x\r"}},
      {"empty lines are empty strings", {{"\n\r\n"}}, {"", ""}},
      {"NUL is a character", {{"a\0b\n"s}}, {"a\0b"s}},
      {"a line spans reads", {{"ab"}, {"cd"}, {"ef\n"}}, {"abcdef"}},
      {"a character split across reads", {{"\xe2\x82"}, {"\xac\n"}}, {"\xe2\x82\xac"}},
      {"the highest characters pass", {{"\xef\xbf\xbf \xf4\x8f\xbf\xbf\n"}}, {"\xef\xbf\xbf \xf4\x8f\xbf\xbf"}},
      {"an overlong two-byte form ends the relay", {{"ok\n\xc0\xaf\nafter\n"}}, {"ok"}},
      {"an overlong three-byte form ends the relay", {{"ok\n\xe0\x80\xaf\nafter\n"}}, {"ok"}},
      {"a surrogate ends the relay", {{"ok\n\xed\xa0\x80\nafter\n"}}, {"ok"}},
      {"a code point above U+10FFFF ends the relay", {{"ok\n\xf4\x90\x80\x80\nafter\n"}}, {"ok"}},
      {"a stray continuation byte ends the relay", {{"ok\n\x80\nafter\n"}}, {"ok"}},
      {"a cut sequence at the end is not emitted", {{"ok\n"}, {"\xe2\x82"}}, {"ok"}},
      {"a cut sequence before LF ends the relay", {{"ok\n\xe2\x82\nafter\n"}}, {"ok"}},
      {"an interrupted read is repeated", {{"a"}, {"", EINTR}, {"b\n"}}, {"ab"}},
      {"a read error drops the unfinished line", {{"a\nunfin"}, {"", EIO}, {"ished\n"}}, {"a"}},
  };
  // Read from the cases: LF ends a line and a single CR just before it is dropped. The first line
  // that is not valid UTF-8 ends the relay, so later lines never arrive, and a cut sequence at the
  // end of the stream is not emitted. EINTR is retried, while any other error ends the relay and
  // drops the unfinished line.
  for (const auto& test : cases) {
    EXPECT_EQ(relay(test.reads), test.lines) << test.name;
  }
}

TEST(LineRelay, EmitsALineOfSeveralMegabytesWhole) {
  // Over five MiB, delivered in 3000-byte reads, so no length limit may cut or split the line.
  const std::string big(5 * 1024 * 1024 + 17, 'x');
  std::deque<Read> reads;
  for (std::size_t at = 0; at < big.size(); at += 3000) reads.push_back({big.substr(at, 3000)});
  reads.push_back({"\nnext\n"});
  EXPECT_EQ(relay(reads), (Lines{big, "next"}));
}

}  // namespace
}  // namespace tessik::engine
