/*
 * Runs stop_runner on a kernel that setup_runner built around a fake engine script. Checks the
 * time taken against kExitGrace, the quitting flag, reaping, the end of the reader thread and the
 * events it logged.
 */
#include "engine/exit_stop.h"

#include <gtest/gtest.h>

#include "engine/setup.h"
#include "fake_engine.h"

namespace tessik::engine {
namespace {

using namespace testing;
using Clock = std::chrono::steady_clock;

TEST(StopRunner, ClosesTheInputAndKillsOnlyAnEngineThatStaysPastTheGrace) {
  const struct {
    const char* name;
    std::string script;
    bool killed;
  } cases[] = {
      {"ends at the end of its input", "echo up; exec cat", false},
      {"ignores the end of its input", "echo up; exec sleep 30", true},
  };
  for (const auto& test : cases) {
    TempDir resources;
    write_script(packaged_node(resources.path()), test.script);
    auto log = std::make_shared<EventLog>();
    auto kernel = std::get<std::shared_ptr<Kernel>>(setup_runner(launch_from(resources.path()), record_into(log)));
    // The script's "up" arrives first, so the reader is running before the stop begins.
    ASSERT_EQ(log->wait_for(1).size(), 1u) << test.name;
    const pid_t pid = kernel->runner->child.pid();

    const auto start = Clock::now();
    stop_runner(*kernel);
    const auto took = Clock::now() - start;

    // cat ends as soon as its input closes, so only the sleeping engine makes the stop wait out
    // the whole grace before it is killed.
    EXPECT_EQ(took >= kExitGrace, test.killed) << test.name;
    EXPECT_TRUE(kernel->quitting);
    EXPECT_FALSE(process_exists(pid)) << test.name << ": not reaped";
    ASSERT_TRUE(reader_ended(log)) << test.name;
    // wait_for(0) returns at once with every event so far, which must still be only "up".
    EXPECT_EQ(log->wait_for(0).size(), 1u) << test.name << ": a stop is announced as a loss";
  }
}

TEST(StopRunner, OnlyMarksTheApplicationAsQuittingWhenNoEngineRuns) {
  TempDir resources;
  write_script(packaged_node(resources.path()), "exit 0");
  auto log = std::make_shared<EventLog>();
  auto kernel = std::get<std::shared_ptr<Kernel>>(setup_runner(launch_from(resources.path()), record_into(log)));
  // The engine exits at once, so the reader has ended and the runner is gone before stop_runner is
  // called.
  ASSERT_TRUE(reader_ended(log));
  stop_runner(*kernel);
  EXPECT_TRUE(kernel->quitting);
  EXPECT_FALSE(kernel->runner.has_value());
}

}  // namespace
}  // namespace tessik::engine
