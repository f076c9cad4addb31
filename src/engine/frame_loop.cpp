#include "engine/frame_loop.h"

#include <algorithm>

#include "engine/tween/tween_system.h"

namespace eng {

void World::RunFrame(float rUnscaledDelta, std::span<const PointerEvent> rEvents) {
  const float unscaled = std::clamp(rUnscaledDelta, 0.0f, mTime.maxDelta);
  const float scaled = unscaled * mTime.timeScale;
  ++mTime.frameCount;
  mTime.unscaledDeltaTime = unscaled;
  mTime.deltaTime = scaled;
  mTime.unscaledTime += static_cast<double>(unscaled);
  mTime.time += static_cast<double>(scaled);
  mSequences.SetClock(mTime.time, mTime.frameCount);

  // 1. input and UI pointer events
  mInput.BeginFrame(rEvents);
  mSystems.Run(EFrameStage::Pointer, scaled);
  // 2. physics steps, each followed by the physics stages
  StepPhysics(scaled);
  // 3. first-active hooks
  StepFirstActive();
  // 4. frame updates
  StepFrameUpdate();
  mSystems.Run(EFrameStage::Animate, scaled);
  // 5. timed sequences
  mSequences.ResumeDue();
  // 6. tweens
  mTweens->Advance(scaled);
  mSystems.Run(EFrameStage::LateFrame, scaled);
  // 7. deferred destruction, then a requested scene load
  StepEndOfFrame();
}

}  // namespace eng
