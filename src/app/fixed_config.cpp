/*
 * Fills the app's configuration record from constants: names, version, window, content policy,
 * development address, icon, command access list and the given asset table. Two fixed texts go
 * through their parsers and the access list is checked against the main window, so a slip in the
 * constants throws std::logic_error at start-up.
 */
#include "app/fixed_config.h"

#include <stdexcept>

#include "core/csp.h"

extern "C" const std::uint8_t tessik_window_icon[];
extern "C" const std::uint64_t tessik_window_icon_size;

namespace tessik::app {
namespace {

// Unwraps a parser's result; `what` finishes the message, e.g. "the fixed text of the version does
// not parse".
template <class T>
T parsed(std::optional<T> value, const char* what) {
  if (!value) throw std::logic_error(std::string("the fixed text ") + what + " does not parse");
  return std::move(*value);
}

}  // namespace

core::AppContext build_app_context(const assets::AssetTable& assets) {
  core::AppContext context;

  core::Config& config = context.config;
  config.product_name = std::string(core::kProductName);
  config.version = "1.0.0";
  config.identifier = std::string(core::kIdentifier);
  config.windows = {core::main_window_config()};
  config.csp = std::string(core::kContentSecurityPolicy);
  config.dev_url = parsed(core::parse_url("http://localhost:1420/"), "of the development address");
  config.frontend_dist = "../dist";
  config.bundle_icons = {"icons/32x32.png", "icons/64x64.png", "icons/128x128.png", "icons/128x128@2x.png",
                         "icons/icon.png"};

  context.package_info = {"Tessik", parsed(core::parse_semver("1.0.0"), "of the version"), "",
                          "JavaScript and TypeScript playground", "tessik"};

  context.allowed_commands = core::allowed_commands();
  // Every granted use must match the label main, the only window this record configures.
  for (const core::AllowedCommand& use : context.allowed_commands) {
    if (!core::pattern_matches(use.window_pattern, "main"))
      throw std::logic_error("a window pattern does not match main");
  }
  context.default_window_icon = {32, 32, {tessik_window_icon, static_cast<std::size_t>(tessik_window_icon_size)}};
  context.assets = assets;
  return context;
}

}  // namespace tessik::app
