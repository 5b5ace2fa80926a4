#include "core/navigation.h"

#include "core/config_record.h"

namespace tessik::core {
namespace {

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Whether `rest` (what follows "http://<host>") ends the authority right there or with a
// port, so that "http://127.0.0.1.evil.example" does not pass.
bool authority_ends(std::string_view rest) {
  if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#') return true;
  if (rest.front() != ':') return false;
  std::size_t i = 1;
  while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9') ++i;
  if (i == 1) return false;
  return i == rest.size() || rest[i] == '/' || rest[i] == '?' || rest[i] == '#';
}

}  // namespace

Destination classify_navigation(std::string_view uri) {
  const std::string origin(kOrigin);
  if (starts_with(uri, origin) && authority_ends(uri.substr(origin.size()))) {
    // The app's origin has no port.
    const std::string_view rest = uri.substr(origin.size());
    if (rest.empty() || rest.front() != ':') return Destination::App;
    return Destination::Other;
  }
  for (std::string_view host : {"http://127.0.0.1", "http://localhost"}) {
    if (starts_with(uri, host) && authority_ends(uri.substr(host.size()))) return Destination::Loopback;
  }
  if (starts_with(uri, "http://") || starts_with(uri, "https://")) return Destination::Web;
  if (uri == "about:blank" || uri == "about:srcdoc" || starts_with(uri, "data:") || starts_with(uri, "blob:")) {
    return Destination::Inert;
  }
  return Destination::Other;
}

}  // namespace tessik::core
