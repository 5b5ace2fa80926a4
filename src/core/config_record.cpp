/*
 * Parses version strings and URLs into the configuration record's types and gives the main
 * window's fixed settings. Both parsers return nothing on malformed text rather than throwing, and
 * share number for their numeric parts.
 */
#include "core/config_record.h"

#include <charconv>

namespace tessik::core {
namespace {

std::optional<std::uint64_t> number(std::string_view s) {
  // Digits only, with no leading zero unless the number is "0"; a value past 64 bits fails too.
  if (s.empty() || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  std::uint64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return v;
}

}  // namespace

std::optional<SemVer> parse_semver(std::string_view text) {
  SemVer v;
  // Splits at the first '+' and then at the first '-' before it: "1.2.3-rc.1+b5" gives build "b5",
  // pre "rc.1" and core "1.2.3".
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    v.build = text.substr(plus + 1);
    if (v.build.empty()) return std::nullopt;
    text = text.substr(0, plus);
  }
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    v.pre = text.substr(dash + 1);
    if (v.pre.empty()) return std::nullopt;
    text = text.substr(0, dash);
  }
  const auto dot1 = text.find('.');
  const auto dot2 = dot1 == std::string_view::npos ? dot1 : text.find('.', dot1 + 1);
  if (dot2 == std::string_view::npos) return std::nullopt;
  const auto major = number(text.substr(0, dot1));
  const auto minor = number(text.substr(dot1 + 1, dot2 - dot1 - 1));
  const auto patch = number(text.substr(dot2 + 1));
  if (!major || !minor || !patch) return std::nullopt;
  v.major = *major;
  v.minor = *minor;
  v.patch = *patch;
  return v;
}

std::optional<Url> parse_url(std::string_view text) {
  Url u;
  const auto sep = text.find("://");
  if (sep == std::string_view::npos || sep == 0) return std::nullopt;
  u.scheme = text.substr(0, sep);
  text.remove_prefix(sep + 3);
  const auto slash = text.find('/');
  std::string_view authority = text.substr(0, slash);
  u.path = slash == std::string_view::npos ? "/" : std::string(text.substr(slash));
  if (const auto colon = authority.rfind(':'); colon != std::string_view::npos) {
    const auto port = number(authority.substr(colon + 1));
    if (!port || *port > 65535) return std::nullopt;
    u.port = static_cast<int>(*port);
    authority = authority.substr(0, colon);
  }
  if (authority.empty()) return std::nullopt;
  u.host = authority;
  return u;
}

WindowConfig main_window_config() {
  WindowConfig w;
  w.label = "main";
  w.create = true;
  w.url = "index.html";
  w.title = "Tessik";
  w.width = 1100;
  w.height = 720;
  w.min_width = 480;
  w.min_height = 320;
  w.decorations = false;
  w.drag_drop_enabled = false;
  w.background = {40, 42, 54, 255};
  return w;
}

}  // namespace tessik::core
