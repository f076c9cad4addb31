// The headless frame driver: frames of exactly 1/60 s of unscaled time, run as fast as the machine
// allows, with scripted pointer input. Screen points are given the way a person reads a screen
// (pixels, origin top-left) and converted to the engine's bottom-left origin. A press is a tap: the
// pointer goes down in the next frame and up in the frame after.
#pragma once

#include <vector>

#include "engine/world.h"

namespace eng {

class HeadlessDriver {
 public:
  explicit HeadlessDriver(World& rWorld) : mWorld(rWorld) {}

  // Runs one frame with the queued events of this frame.
  void Frame();
  void Frames(int rCount);
  // Runs frames until at least rSeconds of unscaled time have passed (whole frames).
  void RunFor(float rSeconds);

  // Queues a tap at a top-left-origin screen point: down in the next frame, up in the one after.
  void QueueTap(float rX, float rY);
  // Queues raw events for the next frame (positions in top-left-origin pixels).
  void QueuePointer(EPointerEvent rKind, float rX, float rY, int rPointerId = 0, bool rIsTouch = false);

  World& GetWorld() { return mWorld; }
  glm::vec2 ToEngine(float rX, float rY) const { return {rX, mWorld.ScreenSize().y - rY}; }

 private:
  World& mWorld;
  std::vector<PointerEvent> mNext;   // events of the next frame
  std::vector<PointerEvent> mLater;  // events of the frame after
};

}  // namespace eng
