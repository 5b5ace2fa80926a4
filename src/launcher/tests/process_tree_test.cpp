#include "launcher/process_tree.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

namespace tessik::launcher {
namespace {

TEST(ParentInStat, ReadsTheFieldAfterTheLastParenthesis) {
  const struct {
    const char* stat;
    std::optional<pid_t> parent;
  } cases[] = {
      {"42 (node) S 7 42 42 0 -1", 7},     {"42 (a) S 1) R 99 42 42 0 -1", 99},
      {"42 (two words) (x) S 13 1 1", 13}, {"42 ()) Z 0 0 0", 0},
      {"42 (node) S", std::nullopt},       {"42 (node) S x 1", std::nullopt},
      {"no name at all", std::nullopt},    {"", std::nullopt},
  };
  for (const auto& test : cases) EXPECT_EQ(parent_in_stat(test.stat), test.parent) << test.stat;
}

// A process that ends between the opening of its /proc file and the read
// fails the read, as a folder does: the launcher must go on, not abort.
TEST(FileText, AnswersNothingForAFileThatCannotBeRead) {
  const std::string folder = ::testing::TempDir();
  const std::string large = folder + "/tessik-file-text";
  const std::string text(10000, 'x');
  std::ofstream(large) << text;
  const struct {
    std::string path;
    std::optional<std::string> text;
  } cases[] = {
      {folder, std::nullopt},
      {folder + "/tessik-no-such-file", std::nullopt},
      {large, text},
  };
  for (const auto& test : cases) EXPECT_EQ(file_text(test.path), test.text) << test.path;
  std::remove(large.c_str());
}

TEST(DescendantsOf, FindsGrandchildrenThatLeftTheSession) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    // A grandchild in a session of its own, then both wait to be killed.
    if (::fork() == 0) {
      ::setsid();
      ::close(ready[1]);
      ::pause();
    }
    ::close(ready[1]);
    ::pause();
  }
  ::close(ready[1]);
  char nothing;
  // Returns once both have closed their copy of the write end.
  ASSERT_EQ(::read(ready[0], &nothing, 1), 0);
  ::close(ready[0]);

  const auto found = descendants_of(::getpid());
  ASSERT_EQ(found.size(), 2u);
  EXPECT_NE(std::find(found.begin(), found.end(), child), found.end());
  for (const pid_t process : found) ::kill(process, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_EQ(descendants_of(child), std::vector<pid_t>{});
}

}  // namespace
}  // namespace tessik::launcher
