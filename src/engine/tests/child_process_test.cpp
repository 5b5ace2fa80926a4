/*
 * Checks stop_child against shell children that exit within the grace, that keep running past it,
 * or that were already reaped by a direct waitpid, comparing the exit text and the gone flag.
 */
#include "engine/child_process.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <optional>

#include "engine/exit_status.h"

namespace tessik::engine {
namespace {

pid_t start_shell(const char* script) {
  const char* argv[] = {"/bin/sh", "-c", script, nullptr};
  pid_t pid = 0;
  // A failed spawn fails this expectation.
  EXPECT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  return pid;
}

TEST(StopChild, KillsOnlyAProcessThatIsStillOurs) {
  const struct {
    const char* name;
    const char* script;
    bool reaped_elsewhere;
    std::optional<std::string> ended;
  } cases[] = {
      {"ends within the grace", "exit 4", false, "exit status: 4"},
      {"keeps running", "exec sleep 30", false, "signal: 9 (SIGKILL)"},
      // Its id may already name another process: no signal, no wait.
      {"was reaped by someone else", "exit 0", true, std::nullopt},
  };
  for (const auto& test : cases) {
    ChildProcess child(start_shell(test.script));
    if (test.reaped_elsewhere) {
      // This wait collects the exit, so the child's status can no longer be collected through its
      // pid.
      ASSERT_EQ(waitpid(child.pid(), nullptr, 0), child.pid());
    }
    const auto status = stop_child(child, std::chrono::milliseconds(500));
    // A missing status compares as nullopt; otherwise its text is compared, for example "exit
    // status: 4" for the shell's exit 4.
    EXPECT_EQ(status ? std::optional(exit_status_text(*status)) : std::nullopt, test.ended) << test.name;
    EXPECT_TRUE(child.gone()) << test.name;
  }
}

}  // namespace
}  // namespace tessik::engine
