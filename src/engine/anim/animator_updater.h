// The World's animator updater: the list of active animators, advanced once per frame in the Animate
// stage (after the frame hooks, before timed sequences and tweens) with the frame's scaled time. An
// animator joins when its object becomes active and leaves when it is deactivated or destroyed; the
// list is in joining order. Made on first request.
#pragma once

#include <span>
#include <vector>

#include "engine/world_system.h"

namespace eng {

class Animator;

class AnimatorUpdater final : public WorldSystem {
 public:
  explicit AnimatorUpdater(World& rWorld);

  // The updater of a World, or nullptr when nothing has asked for one yet.
  static AnimatorUpdater* Of(const World& rWorld);

  FrameStageMask Stages() const override { return StageBit(EFrameStage::Animate); }
  void RunStage(EFrameStage rStage, float rDelta) override;

  std::span<Animator* const> Animators() const { return mAnimators; }

 private:
  friend class Animator;
  void Add(Animator& rAnimator);
  void Remove(Animator& rAnimator);

  std::vector<Animator*> mAnimators;
};

}  // namespace eng
