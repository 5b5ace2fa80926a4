// The page's content-security policy.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessik::core {

// Seven directives. Inline styles are allowed, inline scripts are not (there is no
// script-src here: serving adds one per HTML file); frames only from the engine's
// loopback web server; connect-src needs nothing more than 'self', since the page
// reaches the host through script messages, not through requests.
inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; style-src 'self' 'unsafe-inline'; font-src 'self' data:; "
    "img-src 'self' data:; worker-src 'self' blob:; frame-src http://127.0.0.1:*; "
    "connect-src 'self'";

// The policy sent with an HTML file: `policy` followed by a script-src directive holding
// 'self' and `hashes`, in order.
std::string policy_with_scripts(std::string_view policy, const std::vector<std::string_view>& hashes);

}  // namespace tessik::core
