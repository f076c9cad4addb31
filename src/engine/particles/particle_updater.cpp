#include "engine/particles/particle_updater.h"

#include <algorithm>

#include "engine/anim/animator_updater.h"
#include "engine/particles/particle_system.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace eng {

ParticleUpdater::ParticleUpdater(World& rWorld) : WorldSystem(rWorld) {
  // Added before this updater, so it runs first in the Animate stage.
  rWorld.Systems().Ensure<AnimatorUpdater>();
  mSystems.reserve(16);
}

ParticleUpdater* ParticleUpdater::Of(const World& rWorld) { return rWorld.Systems().Get<ParticleUpdater>(); }

void ParticleUpdater::RunStage(EFrameStage rStage, float rDelta) {
  (void)rStage;
  // Simulating runs no game code, so the list cannot change during the walk.
  for (ParticleSystem* system : mSystems) {
    if (system->Owner().IsDestroying()) continue;
    system->Simulate(rDelta);
  }
}

void ParticleUpdater::Add(ParticleSystem& rSystem) {
  if (std::find(mSystems.begin(), mSystems.end(), &rSystem) == mSystems.end()) mSystems.push_back(&rSystem);
}

void ParticleUpdater::Remove(ParticleSystem& rSystem) { std::erase(mSystems, &rSystem); }

}  // namespace eng
