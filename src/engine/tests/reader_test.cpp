#include <gtest/gtest.h>

#include "engine/exit_stop.h"
#include "engine/kernel_send.h"
#include "engine/output_reader.h"
#include "engine/setup.h"
#include "fake_engine.h"

namespace tessik::engine {
namespace {

using namespace testing;
using Events = std::vector<std::string>;

const std::string kLost(kLostEvent);

struct LossCase {
  const char* name;
  // What the first engine does; every later one announces itself and runs `next`.
  std::string first;
  std::string next;
  Events events;
  bool relaunched;  // the last engine is `cat`, still running
};

std::ostream& operator<<(std::ostream& out, const LossCase& test) { return out << test.name; }

class LossAndRestart : public ::testing::TestWithParam<LossCase> {};

TEST_P(LossAndRestart, AnnouncesTheLossAndRelaunchesOnlyAfterTwoSeconds) {
  const LossCase& test = GetParam();
  TempDir resources;
  write_script(packaged_node(resources.path()),
               "if [ -n \"$TESSIK_LAST_EXIT\" ]; then echo \"next after $TESSIK_LAST_EXIT\"; " + test.next + "; fi\n" +
                   test.first);
  auto log = std::make_shared<EventLog>();
  auto setup = setup_runner(launch_from(resources.path()), record_into(log));
  ASSERT_TRUE(std::holds_alternative<std::shared_ptr<Kernel>>(setup));
  auto kernel = std::get<std::shared_ptr<Kernel>>(setup);

  EXPECT_EQ(log->wait_for(test.events.size()), test.events);
  if (test.relaunched) {
    // Lines from the page reach the new engine.
    EXPECT_EQ(kernel_send(*kernel, "ping"), std::nullopt);
    EXPECT_EQ(log->wait_for(test.events.size() + 1).back(), "ping");
    stop_runner(*kernel);
    ASSERT_TRUE(reader_ended(log));
    // A deliberate stop is no loss.
    EXPECT_EQ(log->wait_for(0).size(), test.events.size() + 1);
  } else {
    ASSERT_TRUE(reader_ended(log));
    EXPECT_EQ(log->wait_for(0), test.events);
    EXPECT_EQ(kernel_send(*kernel, "ping"), "the engine is not running");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Engines, LossAndRestart,
    ::testing::Values(LossCase{"exits after 2.5 s",
                               "echo one; sleep 2.5; exit 3",
                               "exec cat",
                               {"one", kLost, "next after exit status: 3"},
                               true},
                      LossCase{"exits after 1.5 s", "echo one; sleep 1.5", "exec cat", {"one", kLost}, false},
                      LossCase{"writes a line that is not UTF-8",
                               "sleep 2; printf 'ok\\n\\377\\nnot sent\\n'; exec sleep 30",
                               "exec cat",
                               {"ok", kLost, "next after signal: 9 (SIGKILL)"},
                               true},
                      LossCase{"closes its output at 1.9 s and keeps running",
                               "sleep 1.9; exec >&-; exec sleep 30",
                               "exec cat",
                               {kLost, "next after signal: 9 (SIGKILL)"},
                               true},
                      LossCase{
                          "ends with a line without a line end", "printf last", "exec cat", {"last", kLost}, false},
                      LossCase{"is followed by one that dies young",
                               "sleep 2.1; exit 1",
                               "exit 5",
                               {kLost, "next after exit status: 1", kLost},
                               false}),
    [](const ::testing::TestParamInfo<LossCase>& info) { return "Case" + std::to_string(info.index); });

TEST(Reader, RelaunchesAnEngineLostInUseWhateverItsAge) {
  TempDir resources;
  // Every engine answers the first line from the page, then dies at once, as
  // one would when the code it was given took it down.
  write_script(packaged_node(resources.path()), "read line; echo \"got $line\"; exit 4");
  auto log = std::make_shared<EventLog>();
  auto kernel = std::get<std::shared_ptr<Kernel>>(setup_runner(launch_from(resources.path()), record_into(log)));

  Events expected;
  for (const std::string line : {"one", "two", "three"}) {
    // The loss is announced under the engine lock, which the relaunch holds
    // too: the next line goes to the next engine.
    EXPECT_EQ(kernel_send(*kernel, line), std::nullopt);
    expected.insert(expected.end(), {"got " + line, kLost});
    EXPECT_EQ(log->wait_for(expected.size()), expected);
  }
  EXPECT_EQ(kernel_send(*kernel, "four"), std::nullopt);
  EXPECT_EQ(log->wait_for(expected.size() + 1).at(expected.size()), "got four");
  stop_runner(*kernel);
  ASSERT_TRUE(reader_ended(log));
}

TEST(Reader, DoesNotRelaunchAYoungEngineThatAnsweredNothing) {
  TempDir resources;
  // The page's line after a loss gets no answer; an engine that dies then
  // has not served, and would only die again.
  write_script(packaged_node(resources.path()), "read line; exit 4");
  auto log = std::make_shared<EventLog>();
  auto kernel = std::get<std::shared_ptr<Kernel>>(setup_runner(launch_from(resources.path()), record_into(log)));
  EXPECT_EQ(kernel_send(*kernel, "probe"), std::nullopt);
  ASSERT_TRUE(reader_ended(log));
  EXPECT_EQ(log->wait_for(0), Events{kLost});
  EXPECT_EQ(kernel_send(*kernel, "probe"), "the engine is not running");
}

TEST(Reader, ExitDuringALossStopsTheRelaunchedEngine) {
  TempDir resources;
  // The first engine closes its output at 2 s and keeps running: the loss event
  // comes under the lock, so the exit stop waits through the relaunch and then
  // stops the new engine, whose end the reader does not announce.
  write_script(packaged_node(resources.path()),
               "if [ -n \"$TESSIK_LAST_EXIT\" ]; then echo next; exec cat; fi\n"
               "sleep 2; exec >&-; exec sleep 30");
  auto log = std::make_shared<EventLog>();
  auto kernel = std::get<std::shared_ptr<Kernel>>(setup_runner(launch_from(resources.path()), record_into(log)));

  // The relaunched engine may have spoken already by the time this thread
  // wakes: only the first event is sure to be there.
  const Events first = log->wait_for(1);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.front(), kLost);
  stop_runner(*kernel);
  ASSERT_TRUE(reader_ended(log));
  EXPECT_FALSE(kernel->runner.has_value());
  EXPECT_EQ(log->wait_for(0), (Events{kLost, "next"}));
}

}  // namespace
}  // namespace tessik::engine
