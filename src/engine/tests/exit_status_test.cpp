/*
 * Checks the text exit_status_text gives for raw wait statuses built by hand: exit codes, signals
 * named from SIGHUP to SIGSYS, bare numbers for 34 and 64, and a core-dump suffix.
 */
#include "engine/exit_status.h"

#include <gtest/gtest.h>

namespace tessik::engine {
namespace {

// Raw statuses in the Linux layout: the exit code in the second byte, the terminating signal in
// the low seven bits, and 0x80 as the core-dump flag.
constexpr int exited(int code) { return code << 8; }
constexpr int killed(int signal, bool core = false) { return signal | (core ? 0x80 : 0); }

TEST(ExitStatusText, NamesExitCodesAndSignals) {
  const struct {
    int wait_status;
    const char* text;
  } cases[] = {
      {exited(0), "exit status: 0"},
      {exited(1), "exit status: 1"},
      {exited(255), "exit status: 255"},
      {killed(1), "signal: 1 (SIGHUP)"},
      {killed(9), "signal: 9 (SIGKILL)"},
      {killed(11, true), "signal: 11 (SIGSEGV) (core dumped)"},
      {killed(15), "signal: 15 (SIGTERM)"},
      {killed(16), "signal: 16 (SIGSTKFLT)"},
      {killed(29), "signal: 29 (SIGIO)"},
      {killed(30), "signal: 30 (SIGPWR)"},
      {killed(31), "signal: 31 (SIGSYS)"},
      {killed(34), "signal: 34"},
      {killed(64, true), "signal: 64 (core dumped)"},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(exit_status_text(test.wait_status), test.text);
  }
}

}  // namespace
}  // namespace tessik::engine
