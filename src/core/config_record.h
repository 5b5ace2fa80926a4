// The application's whole fixed configuration, compiled in and handed once to the shell.
// Nothing in it is read from a file or the environment, and nothing changes it later.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assets/asset_table.h"
#include "core/acl.h"

namespace tessik::core {

inline constexpr std::string_view kProductName = "Tessik";
inline constexpr std::string_view kIdentifier = "app.tessik.desktop";
// The app's own origin: its pages are served from the embedded file table under it.
inline constexpr std::string_view kScheme = "tessik";
inline constexpr std::string_view kOrigin = "tessik://localhost";

struct Rgba {
  std::uint8_t r, g, b, a;
};

struct WindowConfig {
  std::string label;
  bool create = true;
  std::string url;
  std::string title;
  int width = 800, height = 600;
  int min_width = 0, min_height = 0;
  bool decorations = true;
  bool drag_drop_enabled = true;
  Rgba background{255, 255, 255, 255};
  bool resizable = true;
};

struct SemVer {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::string pre;    // after "-", empty for none
  std::string build;  // after "+", empty for none
};

// "1.2.3", "1.2.3-rc.1", "1.2.3+b5": none when the text is not of that form.
std::optional<SemVer> parse_semver(std::string_view text);

struct Url {
  std::string scheme, host;
  int port = -1;
  std::string path;
};

// scheme "://" host [":" port] path, as fixed texts of the configuration use it.
std::optional<Url> parse_url(std::string_view text);

struct Config {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<WindowConfig> windows;
  std::string csp;
  Url dev_url;  // development builds only; the built program serves the table
  std::string frontend_dist;
  std::vector<std::string> bundle_icons;
};

struct PackageInfo {
  std::string name;
  SemVer version;
  std::string authors;
  std::string description;
  std::string crate_name;
};

struct Icon {
  int width = 0, height = 0;
  std::span<const std::uint8_t> rgba;  // rows top to bottom, width * height * 4 bytes
};

struct AppContext {
  Config config;
  PackageInfo package_info;
  Icon default_window_icon;
  // The command access list, sorted by key.
  std::span<const AllowedCommand> allowed_commands;
  assets::AssetTable assets;
};

// The window record of the one window, `main`.
WindowConfig main_window_config();

}  // namespace tessik::core
