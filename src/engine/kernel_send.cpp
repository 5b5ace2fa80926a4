#include "engine/kernel_send.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "engine/os_error.h"

namespace tessik::engine {

namespace {

const std::string kTimeoutText =
    "the engine is not reading its input: gave up after " + std::to_string(kSendTimeout.count()) + " s";

// Waits until the socket has room; a failure text when kSendTimeout passes first.
std::optional<std::string> wait_for_room(int fd) {
  constexpr int timeout_ms = static_cast<int>(std::chrono::milliseconds(kSendTimeout).count());
  pollfd target{fd, POLLOUT, 0};
  int ready;
  do {
    ready = ::poll(&target, 1, timeout_ms);
  } while (ready < 0 && errno == EINTR);
  if (ready < 0) return os_error_text(errno);
  if (ready == 0) return kTimeoutText;
  return std::nullopt;
}

// Writes every byte to the host's non-blocking end, waiting for room while the
// engine reads, and counts what went in. Bytes written before a failure stay written.
std::optional<std::string> write_all(int fd, std::string_view bytes, std::size_t& sent) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      sent += static_cast<std::size_t>(written);
    } else if (errno == EAGAIN) {
      if (auto failure = wait_for_room(fd)) return failure;
    } else if (errno != EINTR) {
      return os_error_text(errno);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> kernel_send(Kernel& kernel, std::string_view line) {
  const auto guard = kernel.engine_lock.lock();
  if (guard.poisoned()) {
    return "poisoned lock: another task failed inside";
  }
  if (!kernel.runner) {
    return "the engine is not running";
  }
  Runner& runner = *kernel.runner;
  std::size_t sent = 0;
  auto failure = write_all(runner.stdin.get(), line, sent);
  if (!failure) {
    failure = write_all(runner.stdin.get(), "\n", sent);
  }
  runner.in_use = runner.in_use || sent > 0;
  if (failure && sent > 0) {
    // Part of the line is on its way: whatever comes next would be glued to it
    // and lost. The engine is killed instead; the reader sees its output end
    // and handles it as any loss, so the page hears of it.
    runner.child.kill();
  }
  return failure;
}

void ignore_sigpipe() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace tessik::engine
