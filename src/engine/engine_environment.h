#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessik::engine {

// Environment variables as byte strings, in order, each name once.
using Environment = std::vector<std::pair<std::string, std::string>>;

// Takes the host's environment once, at start-up, before any other thread
// exists; the host never changes its own environment afterwards.
Environment capture_environment(const char* const* envp);

// The environment the engine starts with. `packaged_node_dir` is the directory
// of the node shipped in the resource directory, when that node is the one run:
// then path lists lose their entries under APPDIR (only when APPDIR is set) and
// PATH ends with that directory. `last_exit` becomes TESSIK_LAST_EXIT.
Environment engine_environment(const Environment& host, const std::optional<std::string>& packaged_node_dir,
                               const std::optional<std::string>& last_exit);

}  // namespace tessik::engine
