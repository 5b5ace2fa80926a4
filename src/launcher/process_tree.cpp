/*
 * Reads the Linux /proc filesystem to find each process's parent, one process's threads, and every
 * process below a given one. descendants_of lists the numeric /proc entries, reads each one's stat
 * text through file_text and parent_in_stat, and then walks each process up its chain of parents.
 * Every process passed on a walk has its answer cached, so later walks that reach it stop early. A
 * process that ends between the listing and the read has no parent entry and drops out.
 */
#include "launcher/process_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <string>
#include <unordered_map>

namespace tessik::launcher {

namespace {

std::optional<pid_t> number_in(std::string_view text) {
  pid_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Only text made wholly of digits gives a number: "123x", "" and values beyond pid_t give
  // nothing.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The numeric entries of a /proc folder: processes, or a process's threads.
std::vector<pid_t> numbered_entries(const std::string& folder) {
  std::vector<pid_t> ids;
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return ids;
  while (const dirent* entry = ::readdir(listing)) {
    // Names such as ".", ".." and "self" are not numbers, so only ids remain.
    if (const auto id = number_in(entry->d_name)) ids.push_back(*id);
  }
  ::closedir(listing);
  return ids;
}

}  // namespace

std::optional<pid_t> parent_in_stat(std::string_view stat) {
  const auto name_end = stat.rfind(')');
  if (name_end == std::string_view::npos) return std::nullopt;
  // After the name: " <state> <parent> ...".
  auto rest = stat.substr(name_end + 1);
  // Example: "42 (node) S 7 42" leaves " S 7 42"; field 0 skips to "S" and past it, and field 1
  // reads "7". When the parent is the last field, end is npos and substr takes the rest.
  for (int field = 0; field < 2; ++field) {
    const auto start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(start);
    const auto end = rest.find(' ');
    if (field == 1) return number_in(rest.substr(0, end));
    // Example: "42 (node) S" has no field after the state, so it gives nothing.
    if (end == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(end);
  }
  return std::nullopt;
}

std::optional<std::string> file_text(const std::string& path) {
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return std::nullopt;
  std::string text;
  char chunk[4096];
  ssize_t got = 0;
  while ((got = ::read(file, chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<std::size_t>(got));
  ::close(file);
  if (got < 0) return std::nullopt;
  return text;
}

std::optional<pid_t> parent_of(pid_t pid) {
  const auto stat = file_text("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return std::nullopt;
  return parent_in_stat(*stat);
}

std::vector<pid_t> threads_of(pid_t pid) { return numbered_entries("/proc/" + std::to_string(pid) + "/task"); }

std::vector<pid_t> descendants_of(pid_t ancestor) {
  std::unordered_map<pid_t, pid_t> parents;
  for (const pid_t pid : numbered_entries("/proc")) {
    if (const auto parent = parent_of(pid)) parents.emplace(pid, *parent);
  }
  // Whether each process is below the ancestor, remembered along each walk up.
  std::unordered_map<pid_t, bool> below;
  std::vector<pid_t> found;
  for (const auto& entry : parents) {
    const pid_t pid = entry.first;
    std::vector<pid_t> walked;
    pid_t at = pid;
    bool result = false;
    while (true) {
      if (const auto known = below.find(at); known != below.end()) {
        result = known->second;
        break;
      }
      const auto parent = parents.find(at);
      // A process missing from the map, or a parent of 0, ends the walk with false.
      if (parent == parents.end() || parent->second <= 0) break;
      walked.push_back(at);
      // Example: with ancestor 100 and 300→200→100, the walk records 300 and 200 and both are
      // cached as below. A later 400→300 stops at the cache.
      if (parent->second == ancestor) {
        result = true;
        break;
      }
      at = parent->second;
      // A loop of parent links can only come from reading while processes
      // come and go: the walk stops rather than running on.
      if (walked.size() > parents.size()) break;
    }
    // Each process passed on the walk takes the walk's answer.
    for (const pid_t each : walked) below[each] = result;
    if (result) found.push_back(pid);
  }
  return found;
}

}  // namespace tessik::launcher
