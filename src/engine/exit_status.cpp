#include "engine/exit_status.h"

#include <sys/wait.h>

#include <array>
#include <string_view>

namespace tessik::engine {

namespace {

// Linux signal names 1 to 31, as signal(7) lists them; index 0 is unused.
constexpr std::array<std::string_view, 32> kSignalNames = {
    "",          "SIGHUP",  "SIGINT",    "SIGQUIT", "SIGILL",   "SIGTRAP", "SIGABRT", "SIGBUS",
    "SIGFPE",    "SIGKILL", "SIGUSR1",   "SIGSEGV", "SIGUSR2",  "SIGPIPE", "SIGALRM", "SIGTERM",
    "SIGSTKFLT", "SIGCHLD", "SIGCONT",   "SIGSTOP", "SIGTSTP",  "SIGTTIN", "SIGTTOU", "SIGURG",
    "SIGXCPU",   "SIGXFSZ", "SIGVTALRM", "SIGPROF", "SIGWINCH", "SIGIO",   "SIGPWR",  "SIGSYS",
};

}  // namespace

std::string exit_status_text(int wait_status) {
  if (WIFEXITED(wait_status)) {
    return "exit status: " + std::to_string(WEXITSTATUS(wait_status));
  }
  // A blocking wait without WUNTRACED reports only exits and deaths by signal.
  const int signal = WTERMSIG(wait_status);
  std::string text = "signal: " + std::to_string(signal);
  if (signal > 0 && signal < static_cast<int>(kSignalNames.size())) {
    text += " (";
    text += kSignalNames[signal];
    text += ")";
  }
  if (WCOREDUMP(wait_status)) {
    text += " (core dumped)";
  }
  return text;
}

}  // namespace tessik::engine
