#pragma once

#include <string_view>

namespace tessik::engine {

// True when `bytes` is well-formed UTF-8 as RFC 3629 defines it: no overlong
// forms, no surrogates, nothing above U+10FFFF. NUL is an ordinary character.
bool is_valid_utf8(std::string_view bytes);

}  // namespace tessik::engine
