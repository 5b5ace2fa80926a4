#pragma once

#include <chrono>
#include <memory>

#include "engine/engine_launch.h"
#include "engine/kernel.h"
#include "engine/line_relay.h"

namespace tessik::engine {

// Time an engine gets to exit after its output ended, before SIGKILL.
constexpr std::chrono::milliseconds kLostGrace{200};
// Least lifetime of an engine that the page has not used yet, for a new one to
// be launched after it; a shorter life means the engine fails at start and
// would only fail again.
constexpr std::chrono::milliseconds kMinRestartLifetime{2000};

// The page's notice that the engine was lost, sent on the same event as the lines.
constexpr std::string_view kLostEvent = R"({"ev":"lost"})";

// What the reader thread owns for the whole run.
struct ReaderClosure {
  std::shared_ptr<Kernel> kernel;
  LaunchContext launch;
  UniqueFd output;  // the current engine's standard output
  EmitLine emit;
  PaceReads pace;
};

// Relays each engine's output line by line; when it ends, stops and reaps the
// engine, announces the loss and relaunches if the engine lived long enough.
// Returns when no engine is left to relay or the application is quitting.
void read_runner_output(ReaderClosure closure);

// Runs read_runner_output on a detached thread. A failure inside it ends that
// thread alone; if it held the engine lock, the lock stays poisoned.
void start_reader(ReaderClosure closure);

}  // namespace tessik::engine
