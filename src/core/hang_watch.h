// Whether the web view's process still answers, and so whether the host shows its own
// not-responding banner. The page cannot show one while its process is busy: a browser
// run's page shares that process, and a page that never yields stops the app's page too.
//
// The shell ticks the watch once a second and sends the process a ping whenever none is
// out; a ping left unanswered over four ticks means the process is busy. WebKit's own
// verdict counts as well. Counting ticks instead of reading a clock keeps a main loop
// that was held up (a blocked command, a suspended machine) from passing for a busy page.
#pragma once

#include <cstdint>
#include <optional>

namespace tessik::core {

class HangWatch {
 public:
  // Ticks a ping may stay unanswered before the process counts as busy: about 4 s.
  static constexpr int kSilentTicks = 4;
  // Ticks for which Wait keeps the banner away: about 10 s.
  static constexpr int kWaitTicks = 10;

  // One tick of the shell's timer. Gives the id of a ping to send, when none is out.
  std::optional<std::uint64_t> tick();
  // The ping `id` came back (or could not be delivered): the process answers. Answers
  // to pings of an earlier process are ignored.
  void answered(std::uint64_t id);
  // WebKit's own verdict, from the view's is-web-process-responsive property.
  void webkit_says(bool responsive);
  // The user chose to wait: the banner stays away for kWaitTicks ticks.
  void wait();
  // A new process took over (after Terminate or a crash): it answers until shown otherwise.
  void restart();
  // The page waits for the user, who answers a dialog of its: the process cannot answer
  // meanwhile, and is not busy. Released, the count of silent ticks starts afresh.
  void hold(bool held);

  bool busy() const;
  // Busy, and not put off by Wait.
  bool banner_shown() const;

 private:
  std::uint64_t last_ping_ = 0;
  std::optional<std::uint64_t> out_;  // the ping sent and not yet answered
  int silent_ticks_ = 0;
  bool webkit_responsive_ = true;
  int wait_ticks_ = 0;
  bool held_ = false;
};

}  // namespace tessik::core
