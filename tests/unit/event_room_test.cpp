#include "core/event_room.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using tessik::core::EventRoom;

TEST(EventRoom, LetsASourceOnWhileLessThanTheMostWaits) {
  EventRoom room(100);
  room.wait();
  room.added(99);
  room.wait();
  // More sent than waits counts as nothing waiting.
  room.sent(500);
  room.added(99);
  room.wait();
}

TEST(EventRoom, HoldsASourceAtTheMostUntilEnoughIsSent) {
  EventRoom room(100);
  room.added(150);
  std::atomic<bool> went_on = false;
  std::thread source([&] {
    room.wait();
    went_on = true;
  });
  // However long it is given, the source waits while 150 bytes wait; 100 still do after this.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  room.sent(50);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(went_on);
  room.sent(1);
  source.join();
  EXPECT_TRUE(went_on);
}

}  // namespace
