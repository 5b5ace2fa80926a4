// Which commands the page may call: the resolved command access list. Every command of
// a command set ("plugin:<set>|<name>") runs only if its key is listed and one of its
// uses matches both the calling window and the page's origin.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tessik::core {

struct AllowedCommand {
  std::string_view key;             // "plugin:window|minimize"
  std::string_view window_pattern;  // a file-name-style pattern of window labels
  bool local_only;                  // only pages of the app's own origin
};

// The 100 keys granted to the window `main` for the app's own pages, sorted by key.
std::span<const AllowedCommand> allowed_commands();

// "Command <name> not allowed by ACL"
std::string acl_refusal(std::string_view command);

// None when `command` may run from the window labelled `window` on a page that is
// (`local_origin`) or is not of the app's origin; otherwise the refusal text. Commands
// without the "plugin:" prefix are the program's own: only the origin decides those.
std::optional<std::string> check_command(std::span<const AllowedCommand> allowed, std::string_view command,
                                         std::string_view window, bool local_origin);

// Matches `text` against a pattern with "*", "?" and "[...]", as file names are matched.
bool pattern_matches(std::string_view pattern, std::string_view text);

}  // namespace tessik::core
