#include "engine/os_error.h"

#include <string.h>

namespace tessik::engine {

std::string os_error_text(int error_number) {
  char buffer[256];
  // GNU strerror_r: returns the message, which may or may not live in `buffer`.
  const char* message = strerror_r(error_number, buffer, sizeof buffer);
  return std::string(message) + " (os error " + std::to_string(error_number) + ")";
}

}  // namespace tessik::engine
