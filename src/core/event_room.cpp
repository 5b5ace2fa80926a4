/*
 * Producers add to a locked byte count, and the sender subtracts and wakes the waiters, who block
 * at the limit.
 */
#include "core/event_room.h"

#include <algorithm>

namespace tessik::core {

void EventRoom::added(std::size_t bytes) {
  std::lock_guard lock(mutex_);
  waiting_ += bytes;
}

void EventRoom::sent(std::size_t bytes) {
  {
    std::lock_guard lock(mutex_);
    // Clamped, so sending more than was counted leaves zero rather than a wrapped count.
    waiting_ -= std::min(bytes, waiting_);
  }
  room_.notify_all();
}

void EventRoom::wait() {
  std::unique_lock lock(mutex_);
  room_.wait(lock, [this] { return waiting_ < most_; });
}

}  // namespace tessik::core
