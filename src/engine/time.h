// Game time. Frame time and physics steps are scaled by the time scale; scale 0 stops waits, tweens
// and physics steps. Physics runs in fixed steps of 0.02 s of scaled time. A long frame (a stall, a
// debugger) is clamped to MaxDelta before scaling so physics cannot spiral. Seconds throughout.
#pragma once

#include <cstdint>

namespace eng {

struct Time {
  static constexpr float kFixedStep = 0.02f;
  static constexpr float kDefaultMaxDelta = 0.25f;
  static constexpr float kHeadlessFrame = 1.0f / 60.0f;

  double time = 0.0;           // scaled game seconds since the world started
  double unscaledTime = 0.0;
  float deltaTime = 0.0f;      // this frame, scaled
  float unscaledDeltaTime = 0.0f;
  float timeScale = 1.0f;
  float maxDelta = kDefaultMaxDelta;
  int targetFrameRate = -1;    // -1: as fast as the platform presents
  int64_t frameCount = 0;      // frames begun so far; the first frame is 1
  int64_t physicsStepCount = 0;
  double physicsAccumulator = 0.0;
};

}  // namespace eng
