/*
 * Takes the runner out under the lock, then stops it unlocked; closing its input first lets it end
 * within the grace.
 */
#include "engine/exit_stop.h"

namespace tessik::engine {

void stop_runner(Kernel& kernel) {
  kernel.quitting.exchange(true);
  std::optional<Runner> runner;
  {
    const auto guard = kernel.engine_lock.lock();
    if (guard.poisoned()) {
      return;
    }
    runner = std::exchange(kernel.runner, std::nullopt);
  }
  if (!runner) {
    return;
  }
  runner->stdin.reset();
  stop_child(runner->child, kExitGrace);
}

}  // namespace tessik::engine
