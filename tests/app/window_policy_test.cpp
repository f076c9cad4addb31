// The desktop window's rules as pure functions: which window events pause the game, and the pacing
// arithmetic of a frame-rate cap, stepped on a simulated clock.
#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/sdl/window_policy.h"

namespace {

using eng::EWindowEvent;
using eng::WindowActivity;

TEST(WindowPolicy, HiddenOrMinimisedPausesAndLosingFocusAloneDoesNot) {
  struct Case {
    const char* name;
    std::vector<EWindowEvent> events;
    bool visible;
  };
  const std::vector<Case> cases = {
      {"focus lost", {EWindowEvent::FocusLost}, true},
      {"focus lost and back", {EWindowEvent::FocusLost, EWindowEvent::FocusGained}, true},
      {"minimised", {EWindowEvent::Minimized}, false},
      {"minimised, focus lost", {EWindowEvent::Minimized, EWindowEvent::FocusLost}, false},
      {"minimised, then restored", {EWindowEvent::Minimized, EWindowEvent::FocusLost, EWindowEvent::Restored}, true},
      {"minimised, then maximised", {EWindowEvent::Minimized, EWindowEvent::Maximized}, true},
      {"hidden", {EWindowEvent::Hidden}, false},
      {"hidden, focus gained", {EWindowEvent::Hidden, EWindowEvent::FocusGained}, false},
      {"hidden, restored but not shown", {EWindowEvent::Hidden, EWindowEvent::Restored}, false},
      {"hidden, then shown", {EWindowEvent::Hidden, EWindowEvent::Shown}, true},
      {"hidden and minimised, shown", {EWindowEvent::Hidden, EWindowEvent::Minimized, EWindowEvent::Shown}, false},
      {"hidden and minimised, shown, restored", {EWindowEvent::Hidden, EWindowEvent::Minimized, EWindowEvent::Shown, EWindowEvent::Restored}, true},
  };
  for (const Case& c : cases) {
    WindowActivity activity;
    for (EWindowEvent event : c.events) activity = eng::ApplyWindowEvent(activity, event);
    EXPECT_EQ(activity.Visible(), c.visible) << c.name;
  }
}

// A simulated clock in microseconds: each frame works for a while, sleeps (waking up to 1.9 ms late,
// as real sleeps do) and waits out the rest. A cap of 60 gives 60 frames in every simulated second.
TEST(WindowPolicy, ACapOf60GivesSixtyFramesASecondWhateverTheSleepsTruncate) {
  constexpr uint64_t kTicksPerMs = 1000;
  constexpr uint64_t kPeriod = 1000000 / 60;  // 16 666 ticks: 1/60 s truncated to whole ticks
  for (uint64_t oversleep : {uint64_t{0}, uint64_t{900}, uint64_t{1900}}) {
    uint64_t now = 5000;
    uint64_t deadline = 0;
    int frames = 0;
    const uint64_t start = now;
    while (now - start < 10 * 1000000) {
      now += 3000 + static_cast<uint64_t>(frames % 7) * 1000;  // 3 to 9 ms of work
      const eng::PacingPlan plan = eng::PlanFrameWait(now, deadline, kPeriod, kTicksPerMs);
      now += plan.sleepMilliseconds * kTicksPerMs + (plan.sleepMilliseconds > 0 ? oversleep : 0);
      EXPECT_LE(now, plan.waitUntil + (frames == 0 ? 0 : 1)) << "a sleep overshot its deadline";
      if (now < plan.waitUntil) now = plan.waitUntil;
      deadline = plan.nextDeadline;
      ++frames;
    }
    EXPECT_NEAR(frames, 600, 1) << "oversleep " << oversleep;
  }
}

TEST(WindowPolicy, ALoopThatFellBehindStartsAFreshDeadlineInsteadOfRushing) {
  constexpr uint64_t kPeriod = 16666;
  // On time: the deadline stays where the period put it.
  eng::PacingPlan plan = eng::PlanFrameWait(10000, 16666, kPeriod, 1000);
  EXPECT_EQ(plan.waitUntil, 16666u);
  EXPECT_EQ(plan.nextDeadline, 33332u);
  EXPECT_EQ(plan.sleepMilliseconds, 4u);
  // A little late (inside a period): no wait, the next deadline keeps the rhythm.
  plan = eng::PlanFrameWait(20000, 16666, kPeriod, 1000);
  EXPECT_EQ(plan.sleepMilliseconds, 0u);
  EXPECT_EQ(plan.nextDeadline, 33332u);
  // A stall of several periods: the rhythm restarts from now.
  plan = eng::PlanFrameWait(100000, 16666, kPeriod, 1000);
  EXPECT_EQ(plan.waitUntil, 100000u);
  EXPECT_EQ(plan.nextDeadline, 116666u);
}

}  // namespace
