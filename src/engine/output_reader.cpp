#include "engine/output_reader.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <thread>

#include "engine/exit_status.h"

namespace tessik::engine {

namespace {

// The loss handling after one engine's output ended, under the engine lock
// from start to end. True when a new engine was launched and must be relayed.
bool replace_lost_engine(ReaderClosure& closure, std::chrono::steady_clock::time_point relay_start, bool spoke) {
  closure.output.reset();
  Kernel& kernel = *closure.kernel;
  const auto guard = kernel.engine_lock.lock();
  if (guard.poisoned() || kernel.quitting) {
    return false;
  }
  std::optional<std::string> last_exit;
  bool in_use = false;
  if (auto runner = std::exchange(kernel.runner, std::nullopt)) {
    // The engine's input stays open until it is reaped: only the exit stop
    // asks an engine to end by closing it.
    if (const auto status = stop_child(runner->child, kLostGrace)) {
      last_exit = exit_status_text(*status);
    }
    in_use = runner->in_use;
  }
  closure.emit(std::string(kLostEvent));
  // An engine that ends young fails at start and would only fail again,
  // unless it had answered the page: one lost in use is relaunched whatever
  // its age, or code that took it down soon after a start would leave no
  // engine at all. This does not loop: after a loss the page sends only a
  // line that gets no answer, until the user acts.
  const bool answered = in_use && spoke;
  if (!answered && std::chrono::steady_clock::now() - relay_start < kMinRestartLifetime) {
    return false;
  }
  auto launched = spawn_runner(closure.launch, last_exit);
  auto* engine = std::get_if<LaunchedEngine>(&launched);
  if (engine == nullptr) {
    return false;
  }
  kernel.runner = std::move(engine->runner);
  closure.output = std::move(engine->output);
  return true;
}

}  // namespace

void read_runner_output(ReaderClosure closure) {
  while (true) {
    const auto relay_start = std::chrono::steady_clock::now();
    const int fd = closure.output.get();
    const auto read_some = [fd, &pace = closure.pace](char* into, std::size_t size) {
      if (pace) pace();
      return ::read(fd, into, size);
    };
    const bool spoke = relay_lines(read_some, closure.emit);
    if (!replace_lost_engine(closure, relay_start, spoke)) {
      return;
    }
  }
}

void start_reader(ReaderClosure closure) {
  try {
    std::thread([closure = std::move(closure)]() mutable {
      try {
        read_runner_output(std::move(closure));
      } catch (const std::exception& failure) {
        std::fprintf(stderr, "engine reader failed: %s\n", failure.what());
      } catch (...) {
        std::fprintf(stderr, "engine reader failed\n");
      }
    }).detach();
  } catch (const std::system_error& failure) {
    std::fprintf(stderr, "failed to spawn thread: %s\n", failure.what());
    std::_Exit(101);
  }
}

}  // namespace tessik::engine
