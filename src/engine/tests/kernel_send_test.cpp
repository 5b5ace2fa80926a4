#include "engine/kernel_send.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include "engine/exit_stop.h"
#include "engine/output_reader.h"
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
    // As in the host, where a write to a closed socket must fail, not end the process.
    ignore_sigpipe();
    write_script(packaged_node(resources.path()), script);
    kernel = std::get<std::shared_ptr<Kernel>>(setup_runner(launch_from(resources.path()), record_into(log)));
  }
  ~RunningEngine() { stop_runner(*kernel); }
};

TEST(KernelSend, WritesEachLineAsItIs) {
  RunningEngine engine("exec cat");
  // Larger than the engine's input holds: the host waits for room while the engine reads.
  const std::string big(3 * 1024 * 1024, 'b');
  for (const std::string& line : {std::string("hello"), std::string(), std::string("a\nb"), big}) {
    EXPECT_EQ(kernel_send(*engine.kernel, line), std::nullopt);
  }
  EXPECT_EQ(engine.log->wait_for(5), (Events{"hello", "", "a", "b", big}));
}

// Reads nothing for 4 s, then echoes every line it got; the host's time-out is 3 s.
constexpr const char* kLateReader = "sleep 4 >/dev/null </dev/null; exec cat";

TEST(KernelSend, StopsAnEngineThatGotHalfALine) {
  RunningEngine engine(kLateReader);
  const pid_t first = engine.kernel->runner->child.pid();
  // Larger than the engine's input holds: part of it goes in before the time-out.
  EXPECT_EQ(kernel_send(*engine.kernel, std::string(1024 * 1024, 'x')),
            "the engine is not reading its input: gave up after 3 s");
  kernel_send(*engine.kernel, "next");
  // The half line never meets the next one: the engine is gone and the page
  // hears of the loss. An engine that kept it would echo "xx…xnext" at 4 s.
  const Events events = engine.log->wait_for(2, std::chrono::seconds(3));
  EXPECT_TRUE(events == Events{std::string(kLostEvent)})
      << events.size() << " events, " << (events.empty() ? 0 : events.back().size()) << " bytes in the last";
  EXPECT_FALSE(process_exists(first));
}

TEST(KernelSend, KeepsAnEngineThatGotNoneOfTheLine) {
  RunningEngine engine(kLateReader);
  // Whole lines, written by hand until the engine's input holds no more.
  const int fd = engine.kernel->runner->stdin.get();
  Events filled;
  while (::write(fd, "a\n", 2) == 2) filled.push_back("a");
  ASSERT_EQ(errno, EAGAIN);
  EXPECT_EQ(kernel_send(*engine.kernel, "b"), "the engine is not reading its input: gave up after 3 s");
  // Nothing of "b" went in, so the engine stays and the next line arrives whole.
  ASSERT_TRUE(engine.kernel->runner.has_value());
  EXPECT_EQ(kernel_send(*engine.kernel, "c"), std::nullopt);
  filled.push_back("c");
  EXPECT_EQ(engine.log->wait_for(filled.size()), filled);
}

TEST(KernelSend, ReportsABrokenPipe) {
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
