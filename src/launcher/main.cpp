// The run launcher: starts a run's process where the kernel gives runs no
// namespaces of their own, and keeps it contained. The run and everything it
// starts cannot signal, trace or read the engine, the host or the launcher
// (containment.h). The launcher adopts every process the run leaves behind,
// and when the run ends, or the engine stops it with SIGTERM, or the engine
// itself ends, it ends and reaps them all, also those that left the run's
// group or session. It exits as the run did: with its exit status, or 128
// and the number of the signal that ended it.
//
//   run-launcher PROGRAM [ARGUMENT...]
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>

#include "launcher/containment.h"
#include "launcher/process_tree.h"

namespace {

using tessik::launcher::Shielded;

// The launcher's own failures, as a program that cannot start its command
// reports them.
constexpr int kLauncherFailed = 125;
constexpr int kCommandNotRunnable = 126;
constexpr int kCommandMissing = 127;
constexpr int kSignalStatusBase = 128;
// How long the launcher waits for the processes it ended before it looks
// again for any that were started meanwhile.
constexpr long kEndingCheckNanoseconds = 10'000'000;

// In the run's process: a group of its own, its end with the launcher's,
// the signal mask the launcher found, the confinement; then the command.
[[noreturn]] void start_run(char** command, const Shielded& shielded, const sigset_t& mask, pid_t launcher) {
  ::setpgid(0, 0);
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != launcher) ::_exit(kLauncherFailed);
  ::sigprocmask(SIG_SETMASK, &mask, nullptr);
  if (const auto failure = tessik::launcher::confine(shielded)) {
    std::fprintf(stderr, "run launcher: %s\n", failure->c_str());
    ::_exit(kLauncherFailed);
  }
  ::execvp(command[0], command);
  const int error = errno;
  std::fprintf(stderr, "run launcher: cannot run %s: %s\n", command[0], std::strerror(error));
  ::_exit(error == ENOENT ? kCommandMissing : kCommandNotRunnable);
}

// The launcher keeps none of the run's streams open, so that the engine
// sees them end when the run's processes do.
void let_go_of_streams() {
  const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) ::dup2(nothing, fd);
  ::close_range(STDERR_FILENO + 1, ~0U, 0);
}

// Reaps every child that has ended; notes the run's own status. False once
// no child is left.
bool reap(pid_t run, std::optional<int>& run_status) {
  while (true) {
    int status = 0;
    const pid_t ended = ::waitpid(-1, &status, WNOHANG);
    if (ended > 0) {
      if (ended == run) run_status = status;
    } else if (ended == 0) {
      return true;
    } else if (errno != EINTR) {
      return false;
    }
  }
}

// Kills every process below the launcher and reaps them, until none is left:
// a process that one of them started meanwhile comes to the launcher as its
// parent dies, and is found in the next round. The run's group goes too,
// also where /proc cannot be read; its id is not reused while it has members.
void end_every_process(pid_t run, std::optional<int>& run_status, const sigset_t& child_ended) {
  const pid_t self = ::getpid();
  const timespec pause{0, kEndingCheckNanoseconds};
  while (true) {
    ::kill(-run, SIGKILL);
    for (const pid_t process : tessik::launcher::descendants_of(self)) ::kill(process, SIGKILL);
    if (!reap(run, run_status)) return;
    ::sigtimedwait(&child_ended, nullptr, &pause);
  }
}

int exit_status(const std::optional<int>& run_status) {
  if (!run_status) return kSignalStatusBase + SIGTERM;
  if (WIFSIGNALED(*run_status)) return kSignalStatusBase + WTERMSIG(*run_status);
  return WEXITSTATUS(*run_status);
}

// Waits for the run to end or to be stopped, reaping what it leaves behind
// on the way; then ends everything left.
int supervise(pid_t run, const sigset_t& handled) {
  sigset_t child_ended;
  sigemptyset(&child_ended);
  sigaddset(&child_ended, SIGCHLD);
  std::optional<int> run_status;
  while (!run_status) {
    const int signal = ::sigwaitinfo(&handled, nullptr);
    if (signal == SIGTERM) break;
    if (signal == SIGCHLD) reap(run, run_status);
  }
  end_every_process(run, run_status, child_ended);
  return exit_status(run_status);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: run-launcher PROGRAM [ARGUMENT...]\n");
    return kLauncherFailed;
  }
  // Taken up by sigwaitinfo only, also when they arrive before the run starts.
  sigset_t handled;
  sigset_t previous;
  sigemptyset(&handled);
  sigaddset(&handled, SIGCHLD);
  sigaddset(&handled, SIGTERM);
  ::sigprocmask(SIG_BLOCK, &handled, &previous);

  const pid_t engine = ::getppid();
  // The engine's end stops the run like the engine's SIGTERM does.
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (::getppid() != engine) return kLauncherFailed;
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  // Nothing of the same user may then open the launcher's memory or
  // descriptors through /proc.
  ::prctl(PR_SET_DUMPABLE, 0);

  const pid_t self = ::getpid();
  const Shielded shielded = tessik::launcher::shielded_processes(self, engine);
  const pid_t run = ::fork();
  if (run < 0) {
    std::fprintf(stderr, "run launcher: cannot start a process: %s\n", std::strerror(errno));
    return kLauncherFailed;
  }
  if (run == 0) start_run(argv + 1, shielded, previous, self);
  let_go_of_streams();
  return supervise(run, handled);
}
