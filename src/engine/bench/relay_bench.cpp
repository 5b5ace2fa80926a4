// Measures how many engine lines per second the reader hands to the page's
// event queue: an engine that writes the lines of a file as fast as it can,
// and a consumer thread that drains the queue the way the main loop does.
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "engine/exit_stop.h"
#include "engine/output_reader.h"
#include "engine/setup.h"

using namespace tessik::engine;

namespace {

// One locked queue, drained in batches by one consumer, like the shell's events.
class EventQueue {
 public:
  void push(std::string line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
    if (lines_.size() == 1) ready_.notify_one();
  }

  // Drains until the engine's loss notice; the number of lines before it.
  std::size_t drain_until_lost() {
    std::size_t received = 0;
    while (true) {
      std::deque<std::string> batch;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return !lines_.empty(); });
        batch.swap(lines_);
      }
      if (batch.back() == kLostEvent) return received + batch.size() - 1;
      received += batch.size();
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::string> lines_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <file of lines>\n", argv[0]);
    return 2;
  }
  const std::string data = std::filesystem::absolute(argv[1]).string();

  char pattern[] = "/tmp/tessik-relay-bench-XXXXXX";
  const std::filesystem::path resources = ::mkdtemp(pattern);
  const auto node = resources / "node" / "bin" / "node";
  std::filesystem::create_directories(node.parent_path());
  std::ofstream(node) << "#!/bin/sh\nexec /bin/cat '" << data << "'\n";
  std::filesystem::permissions(node, std::filesystem::perms::owner_all);

  EventQueue queue;
  const auto start = std::chrono::steady_clock::now();
  auto setup = setup_runner(LaunchContext{[&] { return std::optional(resources.string()); }, {}},
                            [&queue](std::string line) { queue.push(std::move(line)); });
  if (auto* error = std::get_if<LaunchError>(&setup)) {
    std::fprintf(stderr, "launch failed: %s\n", error->c_str());
    return 1;
  }
  // The engine ends after the last line, which the reader announces as a loss.
  const std::size_t received = queue.drain_until_lost();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("relay to the event queue: %zu lines in %.3f s = %.0f lines/s\n", received, took.count(),
              received / took.count());

  stop_runner(*std::get<std::shared_ptr<Kernel>>(setup));
  std::filesystem::remove_all(resources);
  std::fflush(stdout);
  // The detached reader may still be winding down: end without destructors.
  std::_Exit(0);
}
