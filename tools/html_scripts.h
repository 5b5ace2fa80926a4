#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessik::tools {

// The texts of an HTML document's inline script elements (those without a src
// attribute), exactly as written between the tags: what a policy's hash source covers.
std::vector<std::string> inline_scripts(std::string_view html);

}  // namespace tessik::tools
