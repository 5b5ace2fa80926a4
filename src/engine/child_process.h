#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>

namespace tessik::engine {

// Sleep between two exit checks while waiting for an engine with a deadline.
constexpr std::chrono::milliseconds kExitPollInterval{20};

// One child process and what the host has seen of its end. Its owner must
// end it with stop_child, which reaps it.
class ChildProcess {
 public:
  explicit ChildProcess(pid_t pid) : pid_(pid) {}

  pid_t pid() const { return pid_; }
  // The raw wait status, once the host has seen the process end.
  const std::optional<int>& status() const { return status_; }
  // True once the process can no longer be signalled safely: it was reaped,
  // or the kernel no longer knows it as our child.
  bool gone() const { return status_.has_value() || untracked_; }

  enum class Check { running, exited, failed };
  // Looks without blocking whether the process has ended, and reaps it if so.
  Check check_exit();
  // Waits for the end of the process and reaps it; nothing when the wait fails.
  std::optional<int> wait();
  // SIGKILL, unless the process is gone: a reaped id may already name another process.
  void kill();

 private:
  pid_t pid_;
  std::optional<int> status_;
  bool untracked_ = false;
};

// Returns when the process has ended or `duration` has passed, checking about
// every kExitPollInterval, the first time at once and never at or after the deadline.
void wait_with_deadline(ChildProcess& child, std::chrono::milliseconds duration);

// Gives the process `grace` to exit, kills it if it still runs, and reaps it.
// The raw wait status, when it could be read.
std::optional<int> stop_child(ChildProcess& child, std::chrono::milliseconds grace);

}  // namespace tessik::engine
