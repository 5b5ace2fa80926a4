#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tessik::engine {

// Receives one complete line; answers false to stop the splitting.
using LineSink = std::function<bool(std::string line)>;

// Cuts a byte stream into lines. A line ends at "\n"; one "\r" right before the
// "\n" is dropped too. Lines may span any number of pieces and have no length limit.
class LineSplitter {
 public:
  // Hands every line that `bytes` completes to `sink`, in order. Returns false
  // as soon as the sink refuses a line; the rest of `bytes` is then dropped.
  bool feed(std::string_view bytes, const LineSink& sink);

  // The bytes after the last "\n" at the end of the stream, if there are any.
  // A "\r" at the end of them stays: it does not precede a line end.
  std::optional<std::string> take_unfinished();

 private:
  std::string pending_;
};

}  // namespace tessik::engine
