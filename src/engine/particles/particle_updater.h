// The World's particle updater: the list of active particle systems, simulated once per frame in the
// Animate stage with the frame's scaled time. A system joins when its object becomes active and
// leaves when it is deactivated or destroyed; the list is in joining order, and the draw list can
// walk it too. Made on first request; it makes the animator updater first, so that a system on an
// animated child emits from where this frame's pose put it.
#pragma once

#include <span>
#include <vector>

#include "engine/world_system.h"

namespace eng {

class ParticleSystem;

class ParticleUpdater final : public WorldSystem {
 public:
  explicit ParticleUpdater(World& rWorld);

  // The updater of a World, or nullptr when it never had an active particle system.
  static ParticleUpdater* Of(const World& rWorld);

  FrameStageMask Stages() const override { return StageBit(EFrameStage::Animate); }
  void RunStage(EFrameStage rStage, float rDelta) override;

  std::span<ParticleSystem* const> Systems() const { return mSystems; }

 private:
  friend class ParticleSystem;
  void Add(ParticleSystem& rSystem);
  void Remove(ParticleSystem& rSystem);

  std::vector<ParticleSystem*> mSystems;
};

}  // namespace eng
