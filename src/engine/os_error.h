#pragma once

#include <string>

namespace tessik::engine {

// The text with which a system error reaches the page:
// "No such file or directory (os error 2)".
std::string os_error_text(int error_number);

}  // namespace tessik::engine
