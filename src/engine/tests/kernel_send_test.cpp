#include "engine/kernel_send.h"

#include <gtest/gtest.h>

#include "engine/exit_stop.h"
#include "engine/setup.h"
#include "fake_engine.h"

namespace tessik::engine {
namespace {

using namespace testing;
using Events = std::vector<std::string>;

struct RunningEngine {
  TempDir resources;
  std::shared_ptr<EventLog> log = std::make_shared<EventLog>();
  std::shared_ptr<Kernel> kernel;

  explicit RunningEngine(const std::string& script) {
    write_script(packaged_node(resources.path()), script);
    kernel = std::get<std::shared_ptr<Kernel>>(setup_runner(launch_from(resources.path()), record_into(log)));
  }
  ~RunningEngine() { stop_runner(*kernel); }
};

TEST(KernelSend, WritesEachLineAsItIs) {
  RunningEngine engine("exec cat");
  // Larger than a pipe holds: the host waits for room while the engine reads.
  const std::string big(3 * 1024 * 1024, 'b');
  for (const std::string& line : {std::string("hello"), std::string(), std::string("a\nb"), big}) {
    EXPECT_EQ(kernel_send(*engine.kernel, line), std::nullopt);
  }
  EXPECT_EQ(engine.log->wait_for(5), (Events{"hello", "", "a", "b", big}));
}

TEST(KernelSend, GivesUpOnAnEngineThatStoppedReading) {
  RunningEngine engine("exec sleep 30");
  const auto failure = kernel_send(*engine.kernel, std::string(1024 * 1024, 'x'));
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(*failure, "the engine is not reading its input: gave up after 3 s");
  // The engine stays: whether it is lost is for the reader to notice.
  ASSERT_TRUE(engine.kernel->runner.has_value());
  EXPECT_TRUE(process_exists(engine.kernel->runner->child.pid()));
}

TEST(KernelSend, ReportsABrokenPipe) {
  ignore_sigpipe();
  RunningEngine engine("exec <&-; echo closed; exec sleep 30");
  ASSERT_EQ(engine.log->wait_for(1), Events{"closed"});
  EXPECT_EQ(kernel_send(*engine.kernel, "line"), "Broken pipe (os error 32)");
}

TEST(KernelSend, RefusesAfterAHolderFailedUnderTheLock) {
  RunningEngine engine("exec cat");
  try {
    const auto guard = engine.kernel->engine_lock.lock();
    throw std::runtime_error("failure inside");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(kernel_send(*engine.kernel, "line"), "poisoned lock: another task failed inside");

  // The exit stop leaves the engine alone too; the test ends it by hand.
  stop_runner(*engine.kernel);
  ASSERT_TRUE(engine.kernel->runner.has_value());
  auto runner = std::exchange(engine.kernel->runner, std::nullopt);
  runner->stdin.reset();
  EXPECT_TRUE(stop_child(runner->child, std::chrono::seconds(5)).has_value());
  // The reader sees the output end, finds the lock poisoned and ends silently.
  ASSERT_TRUE(reader_ended(engine.log));
  EXPECT_TRUE(engine.log->wait_for(0).empty());
}

}  // namespace
}  // namespace tessik::engine
