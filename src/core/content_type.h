#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tessik::core {

// The content type of a served file, from its name and, where the name does not settle
// it, from its first bytes; "application/octet-stream" when neither does.
std::string_view content_type(std::string_view key, std::span<const std::uint8_t> bytes);

inline bool is_html(std::string_view key) { return key.size() >= 5 && key.substr(key.size() - 5) == ".html"; }

}  // namespace tessik::core
