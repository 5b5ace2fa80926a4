/*
 * Tracks one spawned process to its end. check_exit polls without blocking and wait blocks. Both
 * store the raw status, or mark the process untracked, and after that kill no longer signals.
 * stop_child chains them: it polls until the grace runs out, sends SIGKILL, then reaps.
 */
#include "engine/child_process.h"

#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <thread>

namespace tessik::engine {

ChildProcess::Check ChildProcess::check_exit() {
  if (gone()) {
    // A reaped process reports exited again, while an untracked one, whose status was never read,
    // reports failed.
    return status_ ? Check::exited : Check::failed;
  }
  int raw = 0;
  pid_t result;
  do {
    result = ::waitpid(pid_, &raw, WNOHANG);
  } while (result < 0 && errno == EINTR);
  if (result == pid_) {
    status_ = raw;
    return Check::exited;
  }
  if (result < 0) {
    // ECHILD means the id is no longer our child, so it must never be signalled; other errors
    // leave it tracked.
    untracked_ = errno == ECHILD;
    return Check::failed;
  }
  return Check::running;
}

std::optional<int> ChildProcess::wait() {
  if (gone()) {
    return status_;
  }
  int raw = 0;
  pid_t result;
  do {
    result = ::waitpid(pid_, &raw, 0);
  } while (result < 0 && errno == EINTR);
  if (result != pid_) {
    untracked_ = true;
    return std::nullopt;
  }
  status_ = raw;
  return status_;
}

void ChildProcess::kill() {
  if (!gone()) {
    ::kill(pid_, SIGKILL);
  }
}

void wait_with_deadline(ChildProcess& child, std::chrono::milliseconds duration) {
  const auto deadline = std::chrono::steady_clock::now() + duration;
  while (std::chrono::steady_clock::now() < deadline) {
    if (child.check_exit() != ChildProcess::Check::running) {
      return;
    }
    // sleep_for resumes after a signal for the time that is left.
    std::this_thread::sleep_for(kExitPollInterval);
  }
}

std::optional<int> stop_child(ChildProcess& child, std::chrono::milliseconds grace) {
  wait_with_deadline(child, grace);
  // If the poll saw the end, kill does nothing and wait returns the stored status without
  // blocking.
  child.kill();
  return child.wait();
}

}  // namespace tessik::engine
