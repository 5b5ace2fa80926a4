// From a request of the app's own scheme to a key of the embedded file table.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tessik::core {

// Percent-decodes `text`; a "%" not followed by two hex digits stays as it is. Byte
// sequences that are not UTF-8 become U+FFFD, one for each maximal invalid part.
std::string percent_decode_lossy(std::string_view text);

// Replaces what is not UTF-8 (RFC 3629) with U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// The table key of a request path as the web view gives it (still percent-encoded, no
// query or fragment): one trailing "/" dropped, percent-decoded, an empty path taken as
// "index.html", otherwise one leading "/" dropped, and "/" put in front.
std::string request_key(std::string_view encoded_path);

// The keys tried in order for a request: the key, with ".html", with "/index.html", and
// the start document; the first that the table holds is served.
std::array<std::string, 4> candidate_keys(std::string_view key);

}  // namespace tessik::core
