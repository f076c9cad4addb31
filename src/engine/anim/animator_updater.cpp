#include "engine/anim/animator_updater.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace eng {

AnimatorUpdater::AnimatorUpdater(World& rWorld) : WorldSystem(rWorld) { mAnimators.reserve(16); }

AnimatorUpdater* AnimatorUpdater::Of(const World& rWorld) { return rWorld.Systems().Get<AnimatorUpdater>(); }

void AnimatorUpdater::RunStage(EFrameStage rStage, float rDelta) {
  (void)rStage;
  // Advancing runs no game code (errors only log), so the list cannot change during the walk.
  for (Animator* animator : mAnimators) {
    if (animator->Owner().IsDestroying()) continue;
    animator->Advance(rDelta);
  }
}

void AnimatorUpdater::Add(Animator& rAnimator) {
  if (std::find(mAnimators.begin(), mAnimators.end(), &rAnimator) == mAnimators.end()) mAnimators.push_back(&rAnimator);
}

void AnimatorUpdater::Remove(Animator& rAnimator) { std::erase(mAnimators, &rAnimator); }

}  // namespace eng
