#include "engine/engine_environment.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tessik::engine {

namespace {

// Variables an AppImage runtime sets for its own use; a node from the image
// must not pass them on to programs the user runs.
constexpr std::array<std::string_view, 7> kAppImageVariables = {
    "APPDIR", "APPIMAGE", "ARGV0", "OWD", "GTK_THEME", "REDIRECT_APPIMAGE", "TARGET_APPIMAGE",
};

const std::string* find_value(const Environment& env, std::string_view name) {
  const auto found = std::find_if(env.begin(), env.end(), [&](const auto& entry) { return entry.first == name; });
  return found == env.end() ? nullptr : &found->second;
}

void set_value(Environment& env, std::string_view name, std::string value) {
  const auto found = std::find_if(env.begin(), env.end(), [&](const auto& entry) { return entry.first == name; });
  if (found == env.end()) {
    env.emplace_back(std::string(name), std::move(value));
  } else {
    found->second = std::move(value);
  }
}

// Splits a path list at every ":", keeping empty entries.
std::vector<std::string_view> split_path_list(std::string_view list) {
  std::vector<std::string_view> entries;
  while (true) {
    const auto colon = list.find(':');
    entries.push_back(list.substr(0, colon));
    if (colon == std::string_view::npos) return entries;
    list.remove_prefix(colon + 1);
  }
}

std::string join_path_list(const std::vector<std::string_view>& entries) {
  std::string joined;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) joined += ':';
    joined += entries[i];
  }
  return joined;
}

// The components of a path: "/" for the root, "." only as the first component
// of a relative path, and the names between slashes. Repeated and trailing
// slashes and later "." components vanish, so "/tmp//x/." equals "/tmp/x".
std::vector<std::string_view> path_components(std::string_view path) {
  std::vector<std::string_view> components;
  if (path.starts_with('/')) {
    components.emplace_back("/");
  } else if (path == "." || path.starts_with("./")) {
    components.emplace_back(".");
  }
  std::size_t start = 0;
  while (start <= path.size()) {
    auto slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    const auto part = path.substr(start, slash - start);
    if (!part.empty() && part != ".") components.push_back(part);
    start = slash + 1;
  }
  return components;
}

bool lies_under(std::string_view entry, const std::vector<std::string_view>& base) {
  const auto components = path_components(entry);
  return components.size() >= base.size() && std::equal(base.begin(), base.end(), components.begin());
}

std::vector<std::string_view> entries_not_under(const std::vector<std::string_view>& entries,
                                                const std::vector<std::string_view>& base) {
  std::vector<std::string_view> kept;
  std::copy_if(entries.begin(), entries.end(), std::back_inserter(kept),
               [&](std::string_view entry) { return !lies_under(entry, base); });
  return kept;
}

Environment without_appdir_entries(const Environment& host, std::string_view appdir) {
  const auto base = path_components(appdir);
  Environment result;
  for (const auto& [name, value] : host) {
    const auto entries = split_path_list(value);
    const auto kept = entries_not_under(entries, base);
    if (kept.size() == entries.size()) {
      result.emplace_back(name, value);
      continue;
    }
    auto joined = join_path_list(kept);
    if (!joined.empty()) result.emplace_back(name, std::move(joined));
  }
  std::erase_if(result, [](const auto& entry) {
    return std::find(kAppImageVariables.begin(), kAppImageVariables.end(), entry.first) != kAppImageVariables.end();
  });
  return result;
}

// The host's PATH, less its entries under APPDIR, then the node directory.
// Nothing when that directory holds a ":", which no path list can carry.
std::optional<std::string> path_with_node_dir(const Environment& host, const std::string& node_dir) {
  if (node_dir.find(':') != std::string::npos) return std::nullopt;
  const std::string* path = find_value(host, "PATH");
  auto entries = split_path_list(path ? std::string_view(*path) : std::string_view());
  if (const std::string* appdir = find_value(host, "APPDIR")) {
    entries = entries_not_under(entries, path_components(*appdir));
  }
  entries.emplace_back(node_dir);
  return join_path_list(entries);
}

}  // namespace

Environment capture_environment(const char* const* envp) {
  Environment env;
  for (; *envp != nullptr; ++envp) {
    const std::string_view entry(*envp);
    const auto equals = entry.find('=');
    if (equals == std::string_view::npos || equals == 0) continue;
    const auto name = entry.substr(0, equals);
    // getenv answers with the first of repeated names; so does the snapshot.
    if (find_value(env, name) == nullptr) env.emplace_back(name, entry.substr(equals + 1));
  }
  return env;
}

Environment engine_environment(const Environment& host, const std::optional<std::string>& packaged_node_dir,
                               const std::optional<std::string>& last_exit) {
  Environment env = host;
  if (packaged_node_dir) {
    if (const std::string* appdir = find_value(host, "APPDIR")) {
      env = without_appdir_entries(host, *appdir);
    }
    if (auto path = path_with_node_dir(host, *packaged_node_dir)) {
      set_value(env, "PATH", std::move(*path));
    }
  }
  if (last_exit) {
    set_value(env, "TESSIK_LAST_EXIT", *last_exit);
  }
  return env;
}

}  // namespace tessik::engine
