// Stands in for node: prints the descriptors it inherited and how it handles
// SIGPIPE, as one line, then ends.
#include <dirent.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main() {
  std::vector<int> fds;
  DIR* listing = opendir("/proc/self/fd");
  if (listing == nullptr) return 1;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const int fd = std::atoi(name.c_str());
    if (fd != dirfd(listing)) fds.push_back(fd);
  }
  closedir(listing);
  std::sort(fds.begin(), fds.end());

  struct sigaction current;
  sigaction(SIGPIPE, nullptr, &current);
  std::string report = "fds:";
  for (const int fd : fds) report += " " + std::to_string(fd);
  report += current.sa_handler == SIG_DFL ? " sigpipe: default" : " sigpipe: changed";
  std::printf("%s\n", report.c_str());
  return 0;
}
