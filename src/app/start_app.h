#pragma once

#include "shell/app.h"

namespace tessik::app {

// The program's entry: builds the configuration on a thread with an 8 MiB stack, builds
// the application from it and runs the event loop. Never returns; every stop on the way
// ends the process with status 101. `options` carries the test build's seams; the
// product passes none.
[[noreturn]] void start_app(shell::Options options = {});

}  // namespace tessik::app
