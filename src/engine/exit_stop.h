#pragma once

#include <chrono>

#include "engine/kernel.h"

namespace tessik::engine {

// Time the engine gets to end after its input closed at exit, before SIGKILL.
constexpr std::chrono::milliseconds kExitGrace{1000};

// Stops the engine when the application exits: marks the application as
// quitting (so the reader neither announces a loss nor relaunches), takes the
// engine out under the lock, closes its input, gives it kExitGrace to end, then
// kills and reaps it. Every failure is ignored.
void stop_runner(Kernel& kernel);

}  // namespace tessik::engine
