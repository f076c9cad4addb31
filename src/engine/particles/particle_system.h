// A particle system: CPU particles born from the object's transform, drawn as camera-facing billboards.
//
// Emission runs in cycles of `duration` seconds of scaled game time: `bursts` fire at their times
// into the cycle (a burst at or past the duration never fires), and `rate` particles per second are
// born evenly spaced, half an interval into the cycle, so a cycle gives rate x duration of them.
// A looping system starts the next cycle where the last ended; a system that does not loop stops
// emitting after one cycle. Births inside a frame are spread over it: each new particle is moved for
// the part of the frame it lived and, in world space, starts where the emitter was at that moment.
// Each particle gets a lifetime, a speed along a direction inside a cone of `spread` degrees around
// the emitter's `direction` (local axes), a size, rotation and spin, and falls with `gravity` (world
// units per second squared, world axes). Size and colour are multiplied over its age by
// `sizeOverLifetime` and `colorOverLifetime`.
// Space: World particles stay where they were born when the emitter moves; Local particles move,
// turn and scale with it (their gravity is turned into the emitter's frame; sizes stay world units).
// Lifetime: `playOnActivation` plays when the object becomes active; deactivation stops and clears.
// Play() starts a cycle (nothing while already emitting); Stop() ends emission and lets the particles
// live out, Stop(EParticleStop::Clear) removes them too. IsAlive() is false once emission has ended
// and the last particle died: the system is finished.
// Random numbers: each system has its own stream, seeded when it is created either from `seed` (when
// not 0: the effect looks the same every time) or from the next 64 bits of World::GetRandom(), so
// systems never disturb each other's sequences and a run with the same world seed repeats exactly.
// Memory: the pool holds `maxParticles` (births past it are dropped) and is allocated when the system
// is created or the maximum changes; updating and Particles() allocate nothing.
// Updated by the World's ParticleUpdater in the Animate stage (after animators); no frame hook. While
// active it is one of the render list's particle sources (drawn in one call).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/particles/particle_curves.h"
#include "engine/particles/particle_draw.h"
#include "engine/random.h"
#include "engine/render_list/particle_batch.h"

namespace eng {

class World;

enum class EParticleSpace : uint8_t { World, Local };
enum class EParticleStop : uint8_t { KeepParticles, Clear };

struct ParticleBurst {
  float time = 0.0f;  // seconds into the cycle
  int count = 0;
};

class Material;

class ParticleSystem final : public Component, public IParticleSource {
 public:
  static constexpr int kDefaultMaxParticles = 100;
  static constexpr int kMaxParticlesLimit = 100000;

  ~ParticleSystem() override;

  // --- settings (the document fields); read on every update, so they may change while playing ---
  float duration = 1.0f;  // seconds of one emission cycle, > 0
  bool loop = false;
  bool playOnActivation = true;
  float rate = 0.0f;      // particles per second while emitting
  std::vector<ParticleBurst> bursts;
  ParticleRange lifetime = ParticleRange::Constant(1.0f);  // seconds, > 0
  ParticleRange speed = ParticleRange::Constant(1.0f);     // units per second along the start direction
  ParticleRange size = ParticleRange::Constant(0.1f);      // world units
  ParticleRange rotation = ParticleRange::Constant(0.0f);  // degrees at birth
  ParticleRange spin = ParticleRange::Constant(0.0f);      // degrees per second
  glm::vec4 color{1.0f};
  glm::vec3 direction{0.0f, 1.0f, 0.0f};  // in the emitter's axes; need not be unit length
  float spread = 0.0f;                    // half-angle of the cone of start directions, 0..180 degrees
  float radius = 0.0f;                    // births are spread through a ball of this radius
  glm::vec3 gravity{0.0f};
  ParticleCurve sizeOverLifetime;
  ParticleGradient colorOverLifetime;
  EParticleSpace space = EParticleSpace::World;
  // How the particles are drawn (a texture, alpha or additive blending); none: a soft white disc.
  std::shared_ptr<Material> material;
  uint32_t seed = 0;    // 0: seeded from the World's random numbers

  int MaxParticles() const { return mMaxParticles; }
  // 1..kMaxParticlesLimit; otherwise refused (false). Shrinking drops the youngest particles.
  bool SetMaxParticles(int rCount);

  // --- control ---
  void Play();
  void Stop(EParticleStop rMode = EParticleStop::KeepParticles);
  // Births rCount particles now (at the emitter, as the rate would), whether emitting or not.
  void Emit(int rCount);
  bool IsEmitting() const { return mEmitting; }
  bool IsAlive() const { return mEmitting || mCount > 0; }
  int ParticleCount() const { return mCount; }
  // Seconds into the current emission cycle.
  float CycleTime() const { return mCycleTime; }

  // --- drawing (the World's render list reads these while the system is active) ---
  // The live particles in world space, oldest first (so the newest draw on top).
  std::span<const ParticleDraw> Particles() const override;
  const Material* ParticleMaterial() const override { return material.get(); }
  bool ParticlesVisible() const override { return mCount > 0; }

  // One update of rDelta scaled seconds (the ParticleUpdater calls it; tests may too).
  void Simulate(float rDelta);

 protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;

 private:
  struct Particle {
    glm::vec3 position{0.0f};  // in the simulation space
    float age = 0.0f;
    glm::vec3 velocity{0.0f};
    float lifetime = 1.0f;
    float size = 0.0f;
    float rotation = 0.0f;  // radians
    float spin = 0.0f;      // radians per second
  };

  void Allocate();
  void Unregister();
  void SeedStream();
  // The emission of rStep seconds of cycle time starting rFrameOffset seconds into this frame.
  void EmitSpan(float rStep, float rFrameOffset, float rDelta);
  // One birth rFrameOffset seconds into a frame of rDelta seconds.
  void Birth(float rFrameOffset, float rDelta);
  glm::vec3 StartDirection();
  glm::vec3 StartOffset();

  int mMaxParticles = kDefaultMaxParticles;
  std::vector<Particle> mParticles;      // mMaxParticles long; the first mCount are live
  mutable std::vector<ParticleDraw> mDraw;  // filled by Particles()
  int mCount = 0;
  Random mRandom;
  bool mSeeded = false;
  bool mEmitting = false;
  float mCycleTime = 0.0f;
  float mEmitDebt = 0.0f;  // fraction of the next rate birth accrued
  // The emitter this frame and last frame (world), for births spread over a frame.
  glm::mat4 mToWorld{1.0f};
  glm::vec3 mPreviousPosition{0.0f};
  bool mHasPrevious = false;
  World* mRegisteredWith = nullptr;
};

}  // namespace eng
