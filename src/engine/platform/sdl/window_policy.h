// What the desktop window does with its state changes and its clock, as pure functions the driver
// follows (and tests check without a window):
//   activity  the window is visible while it is shown and not minimised. A visible window that only
//             lost focus (another window in front of part of it, a click elsewhere) keeps running and
//             drawing; a hidden or minimised one pauses: the game hears "hidden", no frames run, nothing
//             is drawn, and the driver sleeps until the next window event instead of spinning.
//   pacing    a frame-rate cap keeps a deadline a whole period after the previous one (not after the
//             moment the wait began), sleeps in whole milliseconds to just short of it and waits out
//             the rest, so truncated sleeps cannot add up to extra frames (60 Hz stays 60, not 61). A
//             loop that falls more than a period behind starts a fresh deadline rather than rushing
//             frames to catch up.
#pragma once

#include <cstdint>

namespace eng {

enum class EWindowEvent { Shown, Hidden, Minimized, Restored, Maximized, FocusGained, FocusLost };

struct WindowActivity {
  bool shown = true;
  bool minimized = false;
  bool focused = true;

  bool Visible() const { return shown && !minimized; }
};

WindowActivity ApplyWindowEvent(WindowActivity rActivity, EWindowEvent rEvent);

// One frame's wait under a cap, in ticks of the performance counter.
struct PacingPlan {
  uint32_t sleepMilliseconds = 0;  // sleep this long first (rounded down, with a margin for late wake-ups)
  uint64_t waitUntil = 0;          // then wait until this tick (the frame's deadline)
  uint64_t nextDeadline = 0;       // the deadline after this one
};

// Asked before each frame's work. rNow: the tick now; rDeadline: when this frame may start (0 for the first frame);
// rPeriod: ticks per frame; rTicksPerMillisecond: the counter's rate.
PacingPlan PlanFrameWait(uint64_t rNow, uint64_t rDeadline, uint64_t rPeriod, uint64_t rTicksPerMillisecond);

}  // namespace eng
