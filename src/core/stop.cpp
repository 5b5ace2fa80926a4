/*
 * Writes the message as one line to standard error and flushes every output stream, since _Exit
 * need not, then exits.
 */
#include "core/stop.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace tessik::core {

void stop(std::string_view message) {
  std::string line(message);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(nullptr);
  std::_Exit(kStopStatus);
}

}  // namespace tessik::core
