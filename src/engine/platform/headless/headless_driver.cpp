/*
 * Steps a World through fixed-length frames and feeds it queued pointer events from two lists, one
 * per upcoming frame.
 */
#include "engine/platform/headless/headless_driver.h"

#include <cmath>

namespace eng {

void HeadlessDriver::Frame() {
  // The lists shift before the frame runs, so events queued during it wait for the next one.
  std::vector<PointerEvent> events = std::move(mNext);
  mNext = std::move(mLater);
  mLater.clear();
  mWorld.RunFrame(Time::kHeadlessFrame, events);
}

void HeadlessDriver::Frames(int rCount) {
  for (int i = 0; i < rCount; ++i) Frame();
}

void HeadlessDriver::RunFor(float rSeconds) {
  // The small allowance keeps rounding from adding a frame: 3.00001 gives 3, 3.6 gives 4.
  const int frames = static_cast<int>(std::ceil(rSeconds / Time::kHeadlessFrame - 1e-4f));
  Frames(frames);
}

void HeadlessDriver::QueueTap(float rX, float rY) {
  const glm::vec2 position = ToEngine(rX, rY);
  mNext.push_back({EPointerEvent::Move, position, 0, false});
  mNext.push_back({EPointerEvent::Down, position, 0, false});
  mLater.push_back({EPointerEvent::Up, position, 0, false});
}

void HeadlessDriver::QueuePointer(EPointerEvent rKind, float rX, float rY, int rPointerId, bool rIsTouch) {
  mNext.push_back({rKind, ToEngine(rX, rY), rPointerId, rIsTouch});
}

}  // namespace eng
