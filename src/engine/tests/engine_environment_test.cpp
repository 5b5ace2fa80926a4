/*
 * Table-driven checks of engine_environment, which turns a captured host environment into the
 * engine's, and of capture_environment, which builds that map from an envp array. Each case gives
 * the host variables, an optional packaged node directory and an optional last-exit text, and the
 * whole result is compared as a sorted map and also by size.
 */
#include "engine/engine_environment.h"

#include <gtest/gtest.h>

#include <map>

namespace tessik::engine {
namespace {

using Variables = std::map<std::string, std::string>;

// One case: the host variables in, the packaged node directory if one was found, the previous
// engine's exit text if any, and the exact variables expected out.
struct EnvironmentCase {
  const char* name;
  Variables host;
  std::optional<std::string> packaged_node_dir;
  std::optional<std::string> last_exit;
  Variables expected;
};

// The APPDIR most cases use; the SIBLING entry shows that /tmp/.mount_abc does not count as under
// it.
const std::string kMount = "/tmp/.mount_ab";

// Read from the expectations: with no packaged node nothing changes but the last exit. With one,
// every entry at or under APPDIR, after collapsing // and ., leaves every colon list, and a
// variable left empty is dropped. APPDIR and the AppImage variables go when APPDIR is set, and the
// node directory is appended to PATH unless it holds ':'. For example, GI_TYPELIB_PATH
// "/usr/lib::<mount>/lib" keeps "/usr/lib" and the empty entry, giving "/usr/lib:", while
// LAST_EMPTY_ENTRY "<mount>/a:" keeps only "" and so vanishes.
const EnvironmentCase kCases[] = {
    {"node from PATH leaves everything, even with APPDIR set",
     {{"APPDIR", kMount}, {"PATH", kMount + "/usr/bin:/usr/bin"}, {"OWD", "/home/u"}, {"ARGV0", "t"}},
     std::nullopt,
     std::nullopt,
     {{"APPDIR", kMount}, {"PATH", kMount + "/usr/bin:/usr/bin"}, {"OWD", "/home/u"}, {"ARGV0", "t"}}},
    {"packaged node without APPDIR changes only PATH",
     {{"PATH", "/usr/bin:/bin"}, {"OWD", "/home/u"}, {"GTK_THEME", "Adwaita"}},
     "/opt/t/node/bin",
     std::nullopt,
     {{"PATH", "/usr/bin:/bin:/opt/t/node/bin"}, {"OWD", "/home/u"}, {"GTK_THEME", "Adwaita"}}},
    {"entries under APPDIR leave every path list",
     {{"APPDIR", kMount},
      {"XDG_DATA_DIRS", kMount + "/usr/share:/usr/share"},
      {"LD_LIBRARY_PATH", kMount + "/usr/lib"},
      {"GI_TYPELIB_PATH", "/usr/lib::" + kMount + "/lib"},
      {"PLAIN_LIST", "x:y"},
      {"SINGLE", "hello"},
      {"TRAILING_SLASH", kMount + "/"},
      {"DOUBLE_SLASH", "/tmp//.mount_ab:/a"},
      {"DOT_COMPONENT", "/tmp/./.mount_ab/bin:/b"},
      {"SIBLING", "/tmp/.mount_abc:" + kMount + "/x"},
      {"RELATIVE", "tmp/.mount_ab/x"},
      {"LAST_EMPTY_ENTRY", kMount + "/a:"},
      {"TWO_EMPTY_ENTRIES", kMount + "/a::"},
      {"NOT_UTF8", "\xff:" + kMount + "/x"},
      {"HOME", "/home/u"},
      {"PATH", kMount + "/usr/bin:/usr/bin"},
      {"APPIMAGE", "/home/u/t.AppImage"},
      {"ARGV0", "t"},
      {"OWD", "/home/u"},
      {"GTK_THEME", "Adwaita"},
      {"REDIRECT_APPIMAGE", "1"},
      {"TARGET_APPIMAGE", "/t"}},
     "/opt/t/node/bin",
     std::nullopt,
     {{"XDG_DATA_DIRS", "/usr/share"},
      {"GI_TYPELIB_PATH", "/usr/lib:"},
      {"PLAIN_LIST", "x:y"},
      {"SINGLE", "hello"},
      {"DOUBLE_SLASH", "/a"},
      {"DOT_COMPONENT", "/b"},
      {"SIBLING", "/tmp/.mount_abc"},
      {"RELATIVE", "tmp/.mount_ab/x"},
      {"TWO_EMPTY_ENTRIES", ":"},
      {"NOT_UTF8", "\xff"},
      {"HOME", "/home/u"},
      {"PATH", "/usr/bin:/opt/t/node/bin"}}},
    {"a node inside APPDIR is still the last PATH entry",
     {{"APPDIR", kMount}, {"PATH", kMount + "/usr/bin:/bin:" + kMount + "/lib/t/node/bin"}},
     kMount + "/lib/t/node/bin",
     std::nullopt,
     {{"PATH", "/bin:" + kMount + "/lib/t/node/bin"}}},
    {"unset PATH gives an empty first entry",
     {{"HOME", "/home/u"}},
     "/opt/t/node/bin",
     std::nullopt,
     {{"HOME", "/home/u"}, {"PATH", ":/opt/t/node/bin"}}},
    {"empty PATH gives an empty first entry",
     {{"PATH", ""}},
     "/opt/t/node/bin",
     std::nullopt,
     {{"PATH", ":/opt/t/node/bin"}}},
    {"empty APPDIR is a prefix of everything",
     {{"APPDIR", ""}, {"HOME", "/home/u"}, {"LANG", "C"}, {"PATH", "/usr/bin:bin"}, {"EMPTY", ""}},
     "/opt/t/node/bin",
     "exit status: 1",
     {{"PATH", "/opt/t/node/bin"}, {"TESSIK_LAST_EXIT", "exit status: 1"}}},
    {"a node directory holding ':' leaves PATH alone",
     {{"PATH", "/usr/bin"}},
     "/opt/a:b/node/bin",
     std::nullopt,
     {{"PATH", "/usr/bin"}}},
    {"a node directory holding ':' leaves PATH as filtered",
     {{"APPDIR", kMount}, {"PATH", kMount + "/bin:/usr/bin"}},
     "/opt/a:b/node/bin",
     std::nullopt,
     {{"PATH", "/usr/bin"}}},
    {"a relative node directory is appended as it is",
     {{"PATH", "/usr/bin"}},
     "node/bin",
     std::nullopt,
     {{"PATH", "/usr/bin:node/bin"}}},
    {"the last exit replaces an inherited one",
     {{"TESSIK_LAST_EXIT", "old"}},
     std::nullopt,
     "signal: 9 (SIGKILL)",
     {{"TESSIK_LAST_EXIT", "signal: 9 (SIGKILL)"}}},
    {"an inherited last exit passes when none is given",
     {{"TESSIK_LAST_EXIT", "old"}},
     "/n",
     std::nullopt,
     {{"TESSIK_LAST_EXIT", "old"}, {"PATH", ":/n"}}},
};

TEST(EngineEnvironment, FollowsThePathListRules) {
  for (const auto& test : kCases) {
    const Environment host(test.host.begin(), test.host.end());
    const auto result = engine_environment(host, test.packaged_node_dir, test.last_exit);
    // Copying into a std::map makes the order engine_environment produces irrelevant, but merges
    // repeated names, hence the size check.
    EXPECT_EQ(Variables(result.begin(), result.end()), test.expected) << test.name;
    EXPECT_EQ(result.size(), test.expected.size()) << test.name << ": a variable is listed twice";
  }
}

// capture_environment splits each entry at its first '=', keeps the first value of a repeated
// name, skips entries with no '=' or an empty name, and keeps an empty value.
TEST(EngineEnvironment, CaptureKeepsTheFirstOfRepeatedNamesAndSkipsMalformedEntries) {
  const char* const envp[] = {"A=1", "B=x=y", "A=2", "NO_EQUALS", "=value", "EMPTY=", nullptr};
  const Environment expected = {{"A", "1"}, {"B", "x=y"}, {"EMPTY", ""}};
  EXPECT_EQ(capture_environment(envp), expected);
}

}  // namespace
}  // namespace tessik::engine
