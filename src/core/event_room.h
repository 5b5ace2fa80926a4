// How much of what the host has for the page still waits to be sent to it. A source
// faster than the page (an engine printing without end) waits for room instead of
// piling up events without end: the backlog then stays with the source, which can
// serve its own readers in turns, rather than in one queue where the first come are
// always served first.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace tessik::core {

class EventRoom {
 public:
  // Room for fewer than `most` waiting bytes.
  explicit EventRoom(std::size_t most) : most_(most) {}

  // `bytes` more wait to be sent.
  void added(std::size_t bytes);
  // `bytes` of those waiting were sent.
  void sent(std::size_t bytes);
  // Waits until fewer than the most bytes wait to be sent. Never call it on the thread
  // that sends them.
  void wait();

 private:
  const std::size_t most_;
  std::mutex mutex_;
  std::condition_variable room_;
  std::size_t waiting_ = 0;
};

}  // namespace tessik::core
