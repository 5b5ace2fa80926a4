/*
 * Test helpers: a mkdtemp directory removed with its contents on destruction, executable shell
 * scripts, and an event log that the reader thread fills and the test thread waits on. Also launch
 * contexts that point at a resource directory. The log's shared_ptr use count tells when the
 * reader has released its emit function.
 */
#include "fake_engine.h"

#include <signal.h>
#include <stdlib.h>

#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace tessik::engine::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tessik-engine-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place, so pattern then holds the created path.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Errors are ignored so the destructor never throws.
  std::filesystem::remove_all(path_, ignored);
}

void write_script(const std::filesystem::path& path, const std::string& body) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

void EventLog::add(std::string line) {
  {
    const std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
  }
  arrived_.notify_all();
}

std::vector<std::string> EventLog::wait_for(std::size_t count, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // On timeout the events so far are returned, so callers check the result rather than assume the
  // count was reached.
  arrived_.wait_for(lock, timeout, [&] { return lines_.size() >= count; });
  return lines_;
}

EmitLine record_into(const std::shared_ptr<EventLog>& log) {
  return [log](std::string line) { log->add(std::move(line)); };
}

bool reader_ended(const std::shared_ptr<EventLog>& log, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The reader's copy of the emit lambda holds one reference; once it is destroyed only the
  // caller's remains.
  while (log.use_count() > 1) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

LaunchContext launch_from(const std::filesystem::path& resource_dir, Environment host) {
  return LaunchContext{[dir = resource_dir.string()] { return std::optional(dir); }, std::move(host)};
}

std::filesystem::path packaged_node(const std::filesystem::path& resource_dir) {
  return resource_dir / "node" / "bin" / "node";
}

// Any error other than ESRCH, such as EPERM, still means a process with that id exists.
bool process_exists(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

}  // namespace tessik::engine::testing
