#pragma once

#include <atomic>
#include <optional>

#include "engine/poison_mutex.h"
#include "engine/runner.h"

namespace tessik::engine {

// The host's engine state, shared by the main thread (kernel_send, the exit
// stop) and the reader thread. One instance lives for the whole process.
struct Kernel {
  explicit Kernel(Runner first) : runner(std::move(first)) {}

  // The one engine lock; it guards `runner` and nothing else.
  PoisonMutex engine_lock;
  // The current engine; empty while no engine runs.
  std::optional<Runner> runner;
  // Set once when the application exits, before the exit stop takes the lock;
  // the reader reads it under the lock and then neither announces nor relaunches.
  std::atomic<bool> quitting{false};
};

}  // namespace tessik::engine
