/*
 * Works as a tick-driven state machine. Each tick sends one ping when none is out, or counts a
 * silent tick while one is. An answer with the matching id clears the ping, and busy joins that
 * count with WebKit's verdict unless the watch is held.
 */
#include "core/hang_watch.h"

namespace tessik::core {

std::optional<std::uint64_t> HangWatch::tick() {
  if (wait_ticks_ > 0) --wait_ticks_;
  if (held_) return std::nullopt;
  if (out_) {
    ++silent_ticks_;
    return std::nullopt;
  }
  out_ = ++last_ping_;
  return out_;
}

void HangWatch::answered(std::uint64_t id) {
  if (out_ != id) return;
  out_.reset();
  silent_ticks_ = 0;
}

void HangWatch::webkit_says(bool responsive) { webkit_responsive_ = responsive; }

void HangWatch::wait() { wait_ticks_ = kWaitTicks; }

void HangWatch::restart() {
  out_.reset();
  silent_ticks_ = 0;
  webkit_responsive_ = true;
  wait_ticks_ = 0;
}

void HangWatch::hold(bool held) {
  held_ = held;
  silent_ticks_ = 0;
}

bool HangWatch::busy() const { return !held_ && (!webkit_responsive_ || silent_ticks_ >= kSilentTicks); }

bool HangWatch::banner_shown() const { return busy() && wait_ticks_ == 0; }

}  // namespace tessik::core
