#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessik::launcher {

// The parent's process id in the text of /proc/<pid>/stat; nothing when the
// text holds none. The command name in parentheses may itself hold spaces
// and ") ", so the fields are counted from its last ")".
std::optional<pid_t> parent_in_stat(std::string_view stat);

// The whole text of a file; nothing when it cannot be opened or read. A
// /proc file of a process that ends while it is read fails the read.
std::optional<std::string> file_text(const std::string& path);

// The parent of `pid` as /proc tells it; nothing once the process is gone.
std::optional<pid_t> parent_of(pid_t pid);

// The ids of the threads of `pid` as /proc lists them, its own among them.
std::vector<pid_t> threads_of(pid_t pid);

// Every process below `ancestor` in the process tree, whatever its group or
// session, by the parent links of all processes in /proc.
std::vector<pid_t> descendants_of(pid_t ancestor);

}  // namespace tessik::launcher
