/*
 * Holds the fixed command access list and decides per call whether a command may run.
 * check_command binary-searches the list by key, so the list must stay sorted by key, and then
 * requires the page's origin and the calling window's label to fit the entry found; labels are
 * matched with pattern_matches, a recursive file-name-style matcher. Every refusal carries the
 * text built by acl_refusal.
 */
#include "core/acl.h"

#include <algorithm>
#include <array>

namespace tessik::core {
namespace {

// One grant to the window `main`, for the app's own pages: the default sets of the
// built-in command sets (app, event, image, menu, path, resources, tray, webview,
// window), six window permissions that change the window (close, destroy, minimize,
// set_fullscreen, start_dragging, toggle_maximize) and the file dialogs' open and save.
// Left out, among others: the native message dialog and every other change of the
// window (size, position, title, decorations, visibility, focus, new windows).
constexpr std::array<AllowedCommand, 100> kAllowed{{
    {"plugin:app|bundle_type", "main", true},
    {"plugin:app|identifier", "main", true},
    {"plugin:app|name", "main", true},
    {"plugin:app|register_listener", "main", true},
    {"plugin:app|remove_listener", "main", true},
    {"plugin:app|supports_multiple_windows", "main", true},
    {"plugin:app|tessik_version", "main", true},
    {"plugin:app|version", "main", true},
    {"plugin:dialog|open", "main", true},
    {"plugin:dialog|save", "main", true},
    {"plugin:event|emit", "main", true},
    {"plugin:event|emit_to", "main", true},
    {"plugin:event|listen", "main", true},
    {"plugin:event|unlisten", "main", true},
    {"plugin:image|from_bytes", "main", true},
    {"plugin:image|from_path", "main", true},
    {"plugin:image|new", "main", true},
    {"plugin:image|rgba", "main", true},
    {"plugin:image|size", "main", true},
    {"plugin:menu|append", "main", true},
    {"plugin:menu|create_default", "main", true},
    {"plugin:menu|get", "main", true},
    {"plugin:menu|insert", "main", true},
    {"plugin:menu|is_checked", "main", true},
    {"plugin:menu|is_enabled", "main", true},
    {"plugin:menu|items", "main", true},
    {"plugin:menu|new", "main", true},
    {"plugin:menu|popup", "main", true},
    {"plugin:menu|prepend", "main", true},
    {"plugin:menu|remove", "main", true},
    {"plugin:menu|remove_at", "main", true},
    {"plugin:menu|set_accelerator", "main", true},
    {"plugin:menu|set_as_app_menu", "main", true},
    {"plugin:menu|set_as_help_menu_for_nsapp", "main", true},
    {"plugin:menu|set_as_window_menu", "main", true},
    {"plugin:menu|set_as_windows_menu_for_nsapp", "main", true},
    {"plugin:menu|set_checked", "main", true},
    {"plugin:menu|set_enabled", "main", true},
    {"plugin:menu|set_icon", "main", true},
    {"plugin:menu|set_text", "main", true},
    {"plugin:menu|text", "main", true},
    {"plugin:path|basename", "main", true},
    {"plugin:path|dirname", "main", true},
    {"plugin:path|extname", "main", true},
    {"plugin:path|is_absolute", "main", true},
    {"plugin:path|join", "main", true},
    {"plugin:path|normalize", "main", true},
    {"plugin:path|resolve", "main", true},
    {"plugin:path|resolve_directory", "main", true},
    {"plugin:resources|close", "main", true},
    {"plugin:tray|get_by_id", "main", true},
    {"plugin:tray|new", "main", true},
    {"plugin:tray|remove_by_id", "main", true},
    {"plugin:tray|set_icon", "main", true},
    {"plugin:tray|set_icon_as_template", "main", true},
    {"plugin:tray|set_icon_with_as_template", "main", true},
    {"plugin:tray|set_menu", "main", true},
    {"plugin:tray|set_show_menu_on_left_click", "main", true},
    {"plugin:tray|set_temp_dir_path", "main", true},
    {"plugin:tray|set_title", "main", true},
    {"plugin:tray|set_tooltip", "main", true},
    {"plugin:tray|set_visible", "main", true},
    {"plugin:webview|get_all_webviews", "main", true},
    {"plugin:webview|internal_toggle_devtools", "main", true},
    {"plugin:webview|webview_position", "main", true},
    {"plugin:webview|webview_size", "main", true},
    {"plugin:window|activity_name", "main", true},
    {"plugin:window|available_monitors", "main", true},
    {"plugin:window|close", "main", true},
    {"plugin:window|current_monitor", "main", true},
    {"plugin:window|cursor_position", "main", true},
    {"plugin:window|destroy", "main", true},
    {"plugin:window|get_all_windows", "main", true},
    {"plugin:window|inner_position", "main", true},
    {"plugin:window|inner_size", "main", true},
    {"plugin:window|internal_toggle_maximize", "main", true},
    {"plugin:window|is_always_on_top", "main", true},
    {"plugin:window|is_closable", "main", true},
    {"plugin:window|is_decorated", "main", true},
    {"plugin:window|is_enabled", "main", true},
    {"plugin:window|is_focused", "main", true},
    {"plugin:window|is_fullscreen", "main", true},
    {"plugin:window|is_maximizable", "main", true},
    {"plugin:window|is_maximized", "main", true},
    {"plugin:window|is_minimizable", "main", true},
    {"plugin:window|is_minimized", "main", true},
    {"plugin:window|is_resizable", "main", true},
    {"plugin:window|is_visible", "main", true},
    {"plugin:window|minimize", "main", true},
    {"plugin:window|monitor_from_point", "main", true},
    {"plugin:window|outer_position", "main", true},
    {"plugin:window|outer_size", "main", true},
    {"plugin:window|primary_monitor", "main", true},
    {"plugin:window|scale_factor", "main", true},
    {"plugin:window|scene_identifier", "main", true},
    {"plugin:window|set_fullscreen", "main", true},
    {"plugin:window|start_dragging", "main", true},
    {"plugin:window|theme", "main", true},
    {"plugin:window|title", "main", true},
    {"plugin:window|toggle_maximize", "main", true},
}};

}  // namespace

// Every entry is local-only and names the window main, so a page not of the app's origin is
// refused every plugin command. The array's size, 100, is its count of entries; fewer written
// would leave empty entries at the end and break the sorted order.
std::span<const AllowedCommand> allowed_commands() { return kAllowed; }

std::string acl_refusal(std::string_view command) { return "Command " + std::string(command) + " not allowed by ACL"; }

// Works on one pattern character at a time and recurses on the rests of both strings; a match must
// consume all of the text.
bool pattern_matches(std::string_view pattern, std::string_view text) {
  // An empty pattern matches only empty text.
  if (pattern.empty()) return text.empty();
  const char p = pattern.front();
  if (p == '*') {
    // '*' tries every split, the empty one and the whole rest included: with pattern "*" and text
    // "ain", the empty rest pattern is tried against "ain", "in", "n" and "", and matches the
    // last.
    for (std::size_t i = 0; i <= text.size(); ++i) {
      if (pattern_matches(pattern.substr(1), text.substr(i))) return true;
    }
    return false;
  }
  // Every other pattern character consumes exactly one text character, so an empty text fails
  // here.
  if (text.empty()) return false;
  if (p == '?') return pattern_matches(pattern.substr(1), text.substr(1));
  if (p == '[') {
    // The search for ']' starts one past the set's first character, so "[]a]" is the set of ']'
    // and 'a'. Without a closing ']' the '[' falls through and is matched as a literal character.
    const std::size_t close = pattern.find(']', 2);
    if (close != std::string_view::npos) {
      std::string_view set = pattern.substr(1, close - 1);
      // A leading '!' or '^' inverts the set.
      const bool negate = !set.empty() && (set.front() == '!' || set.front() == '^');
      if (negate) set.remove_prefix(1);
      bool found = false;
      for (std::size_t i = 0; i < set.size(); ++i) {
        // "a-z" is a range checked by character code; a '-' first or last in the set is literal,
        // e.g. "[a-]" holds 'a' and '-'.
        if (i + 2 < set.size() && set[i + 1] == '-') {
          found |= text.front() >= set[i] && text.front() <= set[i + 2];
          i += 2;
        } else {
          found |= text.front() == set[i];
        }
      }
      // E.g. "[!a-c]" against "d": found stays false and negate is true, so the character matches.
      return found != negate && pattern_matches(pattern.substr(close + 1), text.substr(1));
    }
  }
  return p == text.front() && pattern_matches(pattern.substr(1), text.substr(1));
}

std::optional<std::string> check_command(std::span<const AllowedCommand> allowed, std::string_view command,
                                         std::string_view window, bool local_origin) {
  // Unprefixed commands never appear in the list; a page of the app's origin may run any of them.
  if (!command.starts_with("plugin:")) {
    if (local_origin) return std::nullopt;
    return acl_refusal(command);
  }
  // Only the entry that lower_bound lands on, the first with this key, is checked; a later entry
  // with the same key would never be consulted.
  const auto it = std::lower_bound(allowed.begin(), allowed.end(), command,
                                   [](const AllowedCommand& a, std::string_view key) { return a.key < key; });
  // E.g. "plugin:window|minimize" from window main on a local page passes; the same call from a
  // page of another origin is refused because the entry is local-only.
  if (it != allowed.end() && it->key == command && (local_origin || !it->local_only) &&
      pattern_matches(it->window_pattern, window)) {
    return std::nullopt;
  }
  return acl_refusal(command);
}

}  // namespace tessik::core
