#pragma once

#include "engine/child_process.h"
#include "engine/unique_fd.h"

namespace tessik::engine {

// The engine process as the host holds it. Whoever holds a Runner owns the
// process and the host's end of its standard input: it must reap the one and
// close the other. The host's end of its standard output belongs to the reader.
struct Runner {
  ChildProcess child;
  UniqueFd stdin;
  // Set once a line from the page went in: an engine that also answered is
  // in use, and its loss is no failure at start.
  bool in_use = false;
};

}  // namespace tessik::engine
