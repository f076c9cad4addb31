/*
 * Turns the raw events of one frame into pointer and touch state. It first clears what lasted only
 * for the previous frame, then applies the events in order. Touch events update the touch list,
 * and events with pointer id 0 also drive the primary pointer.
 */
#include "engine/input.h"

#include <algorithm>

namespace eng {

void Input::BeginFrame(std::span<const PointerEvent> rEvents) {
  mEvents.assign(rEvents.begin(), rEvents.end());
  // Saved once before the loop, so PointerDelta spans all of the frame's moves.
  mPreviousPosition = mPosition;
  mDownThisFrame = false;
  mUpThisFrame = false;
  // Touches that ended last frame are gone; the rest are stationary until an event moves them.
  std::erase_if(mTouches, [](const Touch& rTouch) { return rTouch.phase == ETouchPhase::Ended; });
  for (Touch& touch : mTouches) touch.phase = ETouchPhase::Stationary;

  for (const PointerEvent& event : rEvents) {
    const bool primary = event.pointerId == 0;
    if (primary) mPosition = event.position;
    if (event.isTouch) {
      auto it = std::find_if(mTouches.begin(), mTouches.end(), [&](const Touch& rTouch) { return rTouch.id == event.pointerId; });
      if (event.kind == EPointerEvent::Down) {
        if (it == mTouches.end()) {
          mTouches.push_back({event.pointerId, ETouchPhase::Began, event.position});
        } else {
          *it = {event.pointerId, ETouchPhase::Began, event.position};
        }
      } else if (it != mTouches.end()) {
        it->position = event.position;
        if (event.kind == EPointerEvent::Up) {
          // An ended touch stays listed for this frame and is erased at the next BeginFrame.
          it->phase = ETouchPhase::Ended;
        } else if (it->phase != ETouchPhase::Began) {
          it->phase = ETouchPhase::Moved;
        }
      }
    }
    if (!primary) continue;
    if (event.kind == EPointerEvent::Down) {
      mDownThisFrame = true;
      mHeld = true;
    } else if (event.kind == EPointerEvent::Up) {
      // An Up counts only after a Down; a press and release within one frame sets both flags.
      mUpThisFrame = mHeld || mUpThisFrame;
      mHeld = false;
    }
  }
}

}  // namespace eng
