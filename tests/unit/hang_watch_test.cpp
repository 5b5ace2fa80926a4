/*
 * Drives HangWatch through tick, answered, wait, hold, restart and webkit_says to check when it
 * reports the page busy and shows the banner. A ping left unanswered for kSilentTicks ticks makes
 * the page busy and shows the banner. wait hides the banner for kWaitTicks ticks, and hold stops
 * pings while a dialog is up. After restart, pings from the earlier process no longer count.
 */
#include "core/hang_watch.h"

#include <gtest/gtest.h>

namespace {

using tessik::core::HangWatch;

// Ticks `n` times, answering each ping at once when `answering`.
void ticks(HangWatch& watch, int n, bool answering = false) {
  for (int i = 0; i < n; ++i) {
    // tick returns an id only when it sends a new ping; answering it at once means no silent ticks
    // are ever counted.
    const auto ping = watch.tick();
    if (ping && answering) watch.answered(*ping);
  }
}

TEST(HangWatch, ShowsTheBannerOnceAPingStaysUnansweredOverFourTicks) {
  HangWatch watch;
  ticks(watch, 5, true);
  EXPECT_FALSE(watch.banner_shown());
  // The process stops answering: the next ping goes out and nothing comes back.
  ASSERT_TRUE(watch.tick().has_value());
  // The banner shows on the kSilentTicks-th tick after the one that sent the ping; every tick
  // before that leaves it hidden.
  for (int silent = 1; silent < HangWatch::kSilentTicks; ++silent) {
    EXPECT_FALSE(watch.tick().has_value()) << "only one ping is ever out";
    EXPECT_FALSE(watch.banner_shown()) << silent;
  }
  watch.tick();
  EXPECT_TRUE(watch.busy());
  EXPECT_TRUE(watch.banner_shown());
}

TEST(HangWatch, AnAnswerTakesTheBannerAwayAndStartsTheCountAfresh) {
  HangWatch watch;
  const auto ping = watch.tick();
  ticks(watch, HangWatch::kSilentTicks);
  ASSERT_TRUE(watch.banner_shown());
  watch.answered(*ping);
  EXPECT_FALSE(watch.busy());
  EXPECT_FALSE(watch.banner_shown());
  ticks(watch, HangWatch::kSilentTicks);
  EXPECT_FALSE(watch.banner_shown()) << "a fresh ping has its own four ticks";
}

TEST(HangWatch, IgnoresTheAnswerToAPingOfAnEarlierProcess) {
  HangWatch watch;
  const auto old = watch.tick();
  watch.restart();
  const auto ping = watch.tick();
  // restart makes the next ping's id differ from the old one, so answering the stale id clears
  // nothing.
  ASSERT_NE(old, ping);
  watch.answered(*old);
  ticks(watch, HangWatch::kSilentTicks);
  EXPECT_TRUE(watch.banner_shown());
}

TEST(HangWatch, WaitKeepsTheBannerAwayForTenTicksThenShowsItWhileStillBusy) {
  HangWatch watch;
  const auto ping = watch.tick();
  ticks(watch, HangWatch::kSilentTicks);
  // wait hides the banner but leaves the page busy; the banner comes back on the kWaitTicks-th
  // tick after it.
  watch.wait();
  EXPECT_TRUE(watch.busy());
  EXPECT_FALSE(watch.banner_shown());
  ticks(watch, HangWatch::kWaitTicks - 1);
  EXPECT_FALSE(watch.banner_shown());
  watch.tick();
  EXPECT_TRUE(watch.banner_shown());

  // Answering during a wait ends the matter: nothing shows when the wait is over.
  watch.wait();
  watch.answered(*ping);
  ticks(watch, HangWatch::kWaitTicks, true);
  EXPECT_FALSE(watch.banner_shown());
}

TEST(HangWatch, TakesWebKitsOwnVerdict) {
  HangWatch watch;
  ticks(watch, 2, true);
  // A false verdict from WebKit shows the banner at once, without any silent ticks.
  watch.webkit_says(false);
  EXPECT_TRUE(watch.banner_shown()) << "WebKit saw input go unanswered";
  watch.wait();
  EXPECT_FALSE(watch.banner_shown());
  watch.webkit_says(true);
  ticks(watch, HangWatch::kWaitTicks, true);
  EXPECT_FALSE(watch.banner_shown());
}

TEST(HangWatch, IsNotBusyWhileThePageWaitsForTheUserToAnswerADialog) {
  HangWatch watch;
  ticks(watch, 2, true);
  const auto ping = watch.tick();
  ASSERT_TRUE(ping.has_value());
  // While held, even WebKit's false verdict shows nothing, because a page held by a dialog is not
  // counted busy.
  watch.hold(true);
  watch.webkit_says(false);
  for (int i = 0; i < 3 * HangWatch::kSilentTicks; ++i) {
    EXPECT_FALSE(watch.tick().has_value()) << "no ping goes out to a page that cannot answer";
    EXPECT_FALSE(watch.banner_shown()) << i;
  }
  watch.webkit_says(true);
  watch.hold(false);
  ticks(watch, HangWatch::kSilentTicks - 1);
  EXPECT_FALSE(watch.banner_shown()) << "the ping still out gets four ticks of its own";
  watch.tick();
  EXPECT_TRUE(watch.banner_shown()) << "a page still silent after the dialog is busy";
  watch.answered(*ping);
  EXPECT_FALSE(watch.banner_shown());
}

TEST(HangWatch, ANewProcessStartsAnswering) {
  HangWatch watch;
  watch.tick();
  ticks(watch, HangWatch::kSilentTicks);
  watch.webkit_says(false);
  watch.wait();
  watch.restart();
  EXPECT_FALSE(watch.busy());
  ticks(watch, 3, true);
  EXPECT_FALSE(watch.banner_shown());
}

}  // namespace
