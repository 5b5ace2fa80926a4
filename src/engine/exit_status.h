#pragma once

#include <string>

namespace tessik::engine {

// Describes how an engine ended, from the raw status of a blocking wait:
// "exit status: 1", "signal: 9 (SIGKILL)", "signal: 11 (SIGSEGV) (core dumped)".
std::string exit_status_text(int wait_status);

}  // namespace tessik::engine
