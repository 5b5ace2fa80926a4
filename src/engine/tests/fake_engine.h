// Helpers for tests that run small stand-ins for node as the engine.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/engine_launch.h"
#include "engine/line_relay.h"

namespace tessik::engine::testing {

// A fresh directory, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Writes an executable shell script: "#!/bin/sh" and `body`.
void write_script(const std::filesystem::path& path, const std::string& body);

// The engine events the reader emitted, in order, for the test thread to wait on.
class EventLog {
 public:
  void add(std::string line);
  // Waits until `count` events arrived or `timeout` passed; every event so far.
  std::vector<std::string> wait_for(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10));

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::string> lines_;
};

// An emit function that records into `log`. The reader owns its copy until it
// ends, so the log's use count tells when the reader thread is gone.
EmitLine record_into(const std::shared_ptr<EventLog>& log);

// True once nothing but the test holds `log`: the reader thread has ended.
bool reader_ended(const std::shared_ptr<EventLog>& log, std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Launches from `resource_dir` with a small fixed host environment.
LaunchContext launch_from(const std::filesystem::path& resource_dir, Environment host = {{"PATH", "/usr/bin:/bin"}});

// The packaged node of a resource directory: <dir>/node/bin/node.
std::filesystem::path packaged_node(const std::filesystem::path& resource_dir);

// True while a process with this id exists (a zombie counts).
bool process_exists(pid_t pid);

}  // namespace tessik::engine::testing
