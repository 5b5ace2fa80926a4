#pragma once

#include <string_view>

namespace tessik::core {

// The exit status of every stop during start-up.
inline constexpr int kStopStatus = 101;

// An unrecoverable failure: writes `message` and a line end to standard error and ends
// the process with status 101, without running static destructors (another thread may
// still be using what they would destroy).
[[noreturn]] void stop(std::string_view message);

}  // namespace tessik::core
