#include "engine/platform/sdl/window_policy.h"

namespace eng {
namespace {

constexpr uint64_t kSleepMargin = 2;  // milliseconds

}  // namespace

WindowActivity ApplyWindowEvent(WindowActivity rActivity, EWindowEvent rEvent) {
  switch (rEvent) {
    case EWindowEvent::Shown: rActivity.shown = true; break;
    case EWindowEvent::Hidden: rActivity.shown = false; break;
    case EWindowEvent::Minimized: rActivity.minimized = true; break;
    // Restoring or maximising a minimised window brings it back; a hidden one stays hidden until shown.
    case EWindowEvent::Restored:
    case EWindowEvent::Maximized: rActivity.minimized = false; break;
    case EWindowEvent::FocusGained: rActivity.focused = true; break;
    case EWindowEvent::FocusLost: rActivity.focused = false; break;
  }
  return rActivity;
}

PacingPlan PlanFrameWait(uint64_t rNow, uint64_t rDeadline, uint64_t rPeriod, uint64_t rTicksPerMillisecond) {
  PacingPlan plan;
  // The first frame, or a loop more than a period behind: this frame ends now, the next a period on.
  if (rDeadline == 0 || rNow > rDeadline + rPeriod) {
    plan.waitUntil = rNow;
    plan.nextDeadline = rNow + rPeriod;
    return plan;
  }
  plan.waitUntil = rDeadline;
  plan.nextDeadline = rDeadline + rPeriod;
  if (rNow < rDeadline && rTicksPerMillisecond > 0) {
    // Sleeps wake late, by up to a couple of milliseconds on a busy desktop: sleep two less, then
    // wait out the rest.
    const uint64_t milliseconds = (rDeadline - rNow) / rTicksPerMillisecond;
    plan.sleepMilliseconds = milliseconds > kSleepMargin ? static_cast<uint32_t>(milliseconds - kSleepMargin) : 0;
  }
  return plan;
}

}  // namespace eng
