#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "engine/kernel.h"

namespace tessik::engine {

// How long kernel_send waits for room in the engine's input before it
// gives up. It runs on the main thread, so an engine that stopped reading
// must not freeze the window for longer than this.
constexpr std::chrono::seconds kSendTimeout{3};

// Writes `line` and "\n" to the current engine's standard input. Nothing on
// success, else the failure text for the page. The engine stays in place after
// a failure: its loss is the reader's to notice. A failure after part of the
// line went in kills the engine, so that no half line reaches it.
std::optional<std::string> kernel_send(Kernel& kernel, std::string_view line);

// A write to an engine whose input has closed must fail with EPIPE instead
// of ending the host; call this before the first engine starts.
void ignore_sigpipe();

}  // namespace tessik::engine
