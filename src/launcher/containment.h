#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace tessik::launcher {

// The processes that a run must not reach: the engine that started the
// launcher, the host that started the engine, and the launcher itself.
struct Shielded {
  // Their process ids.
  std::vector<pid_t> processes;
  // The ids of their threads when the run starts, their own ids among
  // them: a signal sent to any thread's id ends its whole process.
  std::vector<pid_t> threads;
  // Their process groups.
  std::vector<pid_t> groups;
};

// Reads from /proc what shields the launcher `launcher` and the engine
// `engine` that started it, and the engine's own parent.
Shielded shielded_processes(pid_t launcher, pid_t engine);

// Confines the calling process and everything it will start, for good: no
// new privileges; no signal to -1 or to a shielded process, thread or group,
// no tracing and no reading or writing another process's memory or
// descriptors; where the kernel has Landlock, no access through /proc to
// what any process outside the run holds, and, where it can, no signal to
// any of them. A failure's text when the confinement cannot be set up.
std::optional<std::string> confine(const Shielded& shielded);

}  // namespace tessik::launcher
