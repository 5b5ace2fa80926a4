/*
 * Tests the command access list. The list must hold exactly 100 "plugin:" commands, sorted by key,
 * each limited to the window "main" and to local pages, with a fixed count per command set.
 * Commands the page relies on must pass the check, and commands left out of the list must be
 * refused. The window name must match exactly, a non-local page is refused, and the window-pattern
 * matcher must handle globs.
 */
#include "core/acl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace {

using tessik::core::allowed_commands;
using tessik::core::check_command;

// Defaults to the window "main" and a local page, so each test changes one thing at a time;
// nullopt means allowed, otherwise the result is the refusal message.
std::optional<std::string> check(std::string_view command, std::string_view window = "main", bool local = true) {
  return check_command(allowed_commands(), command, window, local);
}

TEST(CommandAccessList, HoldsTheHundredKeysSortedByCommandSet) {
  const auto list = allowed_commands();
  ASSERT_EQ(list.size(), 100u);
  EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), [](auto& a, auto& b) { return a.key < b.key; }));
  std::map<std::string, int> per_set;
  for (const auto& use : list) {
    EXPECT_TRUE(use.key.starts_with("plugin:")) << use.key;
    EXPECT_EQ(use.window_pattern, "main");
    EXPECT_TRUE(use.local_only);
    // Takes the set name between "plugin:" (7 characters) and "|": "plugin:window|minimize" gives
    // substr(7, 14 - 7), which is "window".
    per_set[std::string(use.key.substr(7, use.key.find('|') - 7))]++;
  }
  const std::map<std::string, int> expected{{"app", 8},     {"dialog", 2}, {"event", 4},     {"image", 5},
                                            {"menu", 22},   {"path", 8},   {"resources", 1}, {"tray", 12},
                                            {"webview", 4}, {"window", 34}};
  EXPECT_EQ(per_set, expected);
}

TEST(CommandAccessList, AllowsWhatThePageReliesOn) {
  for (const char* command :
       {"plugin:event|listen", "plugin:event|unlisten", "plugin:window|start_dragging", "plugin:window|minimize",
        "plugin:window|toggle_maximize", "plugin:window|internal_toggle_maximize", "plugin:window|close",
        "plugin:window|destroy", "plugin:window|is_fullscreen", "plugin:window|set_fullscreen", "plugin:dialog|open",
        "plugin:dialog|save"}) {
    EXPECT_EQ(check(command), std::nullopt) << command;
  }
  // This command is outside the list yet allowed here, while a non-local page is refused it
  // further down, so a local page is what lets it through.
  EXPECT_EQ(check("kernel_send"), std::nullopt);  // the program's own, not in the list
}

TEST(CommandAccessList, RefusesWhatItLeavesOut) {
  EXPECT_EQ(check("plugin:dialog|message"), "Command plugin:dialog|message not allowed by ACL");
  EXPECT_EQ(check("plugin:window|set_title"), "Command plugin:window|set_title not allowed by ACL");
  for (const char* command : {"plugin:window|set_size", "plugin:window|set_position", "plugin:window|set_decorations",
                              "plugin:window|hide", "plugin:window|set_focus", "plugin:webview|create_webview_window",
                              "plugin:dialog|ask", "plugin:shell|open", "plugin:window|", "plugin:|"}) {
    EXPECT_TRUE(check(command)) << command;
  }
}

TEST(CommandAccessList, OnlyForTheWindowMainAndTheAppsOwnPages) {
  EXPECT_EQ(check("plugin:window|minimize", "other"), "Command plugin:window|minimize not allowed by ACL");
  // "mainx" shows that the window name must match in full, not just as a prefix.
  EXPECT_EQ(check("plugin:window|minimize", "mainx"), "Command plugin:window|minimize not allowed by ACL");
  EXPECT_EQ(check("plugin:window|minimize", "main", false), "Command plugin:window|minimize not allowed by ACL");
  EXPECT_EQ(check("kernel_send", "main", false), "Command kernel_send not allowed by ACL");
}

TEST(CommandAccessList, WindowPatterns) {
  using tessik::core::pattern_matches;
  EXPECT_TRUE(pattern_matches("main", "main"));
  EXPECT_FALSE(pattern_matches("main", "main2"));
  EXPECT_TRUE(pattern_matches("ma*", "main"));
  EXPECT_TRUE(pattern_matches("m?in", "main"));
  EXPECT_TRUE(pattern_matches("[lm]ain", "main"));
  // "[!m]" is a negated class, so it cannot match a name that starts with "m".
  EXPECT_FALSE(pattern_matches("[!m]ain", "main"));
  // "*" also matches an empty window name.
  EXPECT_TRUE(pattern_matches("*", ""));
}

}  // namespace
