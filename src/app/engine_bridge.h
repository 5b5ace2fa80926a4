// Connects the engine bridge to the shell: the page command kernel_send, the setup
// step that starts the engine, and the run-event callback that stops it at exit.
#pragma once

#include "shell/app.h"

namespace tessik::app {

// Registers kernel_send and the setup step. Call first in start-up, before any
// thread exists: it takes the environment snapshot that every engine launch
// reads and makes the host ignore SIGPIPE.
void add_engine_bridge(shell::Builder& builder);

// The run-event callback: at the exit event, stops the engine.
void stop_runner_on_exit(shell::App& app, shell::RunEvent event);

}  // namespace tessik::app
