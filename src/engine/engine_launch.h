#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "engine/engine_environment.h"
#include "engine/runner.h"

namespace tessik::engine {

// What every launch reads: the application's resource directory, asked
// afresh each time (nothing when the shell cannot tell it), and the host's
// environment as captured at start-up.
struct LaunchContext {
  std::function<std::optional<std::string>()> resource_dir;
  Environment host_environment;
};

// A started engine: the Runner, and the host's end of its standard output.
struct LaunchedEngine {
  Runner runner;
  UniqueFd output;
};

// The launch error's text, for instance "No such file or directory (os error 2)".
using LaunchError = std::string;

// Starts node on the runner script "runner/kernel.mjs" of the resource
// directory: the node shipped in "node/bin" there when it exists, else "node"
// from the host's PATH. Returns as soon as the process exists.
std::variant<LaunchedEngine, LaunchError> spawn_runner(const LaunchContext& context,
                                                       const std::optional<std::string>& last_exit);

}  // namespace tessik::engine
