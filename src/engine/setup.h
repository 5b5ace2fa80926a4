#pragma once

#include <memory>
#include <variant>

#include "engine/engine_launch.h"
#include "engine/kernel.h"
#include "engine/line_relay.h"

namespace tessik::engine {

// The setup step: launches the first engine and starts the reader thread that
// relays its lines through `emit`, each read paced by `pace` when given. The
// engine state to register for the rest of the run, or the launch error.
std::variant<std::shared_ptr<Kernel>, LaunchError> setup_runner(LaunchContext launch, EmitLine emit,
                                                                PaceReads pace = {});

}  // namespace tessik::engine
