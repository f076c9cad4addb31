#include "engine/particles/particle_system.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/particles/particle_updater.h"
#include "engine/render_list/render_list.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace eng {
namespace {

// A cycle shorter than this is treated as this long, so a bad duration cannot spin the emission loop.
constexpr float kMinDuration = 1e-3f;
// More whole cycles than this in one update are skipped (a tiny looping duration with a long frame).
constexpr int kMaxCyclesPerUpdate = 1000;
constexpr float kMinLifetime = 1e-4f;

}  // namespace

ParticleSystem::~ParticleSystem() {
  if (mRegisteredWith != nullptr) Unregister();
}

void ParticleSystem::Unregister() {
  if (ParticleUpdater* updater = ParticleUpdater::Of(*mRegisteredWith)) updater->Remove(*this);
  if (RenderList* list = mRegisteredWith->Systems().Get<RenderList>()) list->RemoveParticleSource(this);
  mRegisteredWith = nullptr;
}

bool ParticleSystem::SetMaxParticles(int rCount) {
  if (rCount < 1 || rCount > kMaxParticlesLimit) return false;
  mMaxParticles = rCount;
  if (HasCreated()) Allocate();
  return true;
}

void ParticleSystem::Allocate() {
  mParticles.resize(static_cast<size_t>(mMaxParticles));
  mDraw.resize(static_cast<size_t>(mMaxParticles));
  mCount = std::min(mCount, mMaxParticles);
}

void ParticleSystem::SeedStream() {
  if (mSeeded) return;
  uint64_t streamSeed = seed;
  if (streamSeed == 0) {
    Random& shared = GetWorld().GetRandom();
    const uint64_t high = shared.NextU32();
    streamSeed = (high << 32) | shared.NextU32();
  }
  mRandom.Seed(streamSeed);
  mSeeded = true;
}

void ParticleSystem::OnCreated() {
  SeedStream();
  Allocate();
}

void ParticleSystem::OnActivated() {
  mRegisteredWith = &GetWorld();
  GetWorld().Systems().Ensure<ParticleUpdater>().Add(*this);
  RenderList::Of(GetWorld()).AddParticleSource(this);
  mHasPrevious = false;
  if (playOnActivation) Play();
}

void ParticleSystem::OnDeactivated() {
  if (mRegisteredWith != nullptr) Unregister();
  Stop(EParticleStop::Clear);
}

void ParticleSystem::Play() {
  if (mEmitting) return;
  mEmitting = true;
  mCycleTime = 0.0f;
  // Half an interval in: a cycle of rate x duration births, none on the cycle's edges.
  mEmitDebt = 0.5f;
  mHasPrevious = false;
}

void ParticleSystem::Stop(EParticleStop rMode) {
  mEmitting = false;
  if (rMode == EParticleStop::Clear) mCount = 0;
}

void ParticleSystem::Emit(int rCount) {
  if (mParticles.size() != static_cast<size_t>(mMaxParticles)) Allocate();
  if (!mSeeded && HasCreated()) SeedStream();
  mToWorld = GetTransform().LocalToWorld();
  mPreviousPosition = glm::vec3(mToWorld[3]);
  for (int i = 0; i < rCount && mCount < mMaxParticles; ++i) Birth(0.0f, 0.0f);
}

void ParticleSystem::Simulate(float rDelta) {
  // Time scale 0 stands everything still.
  if (!(rDelta > 0.0f)) return;
  mToWorld = GetTransform().LocalToWorld();
  const glm::vec3 here(mToWorld[3]);
  if (!mHasPrevious) {
    mPreviousPosition = here;
    mHasPrevious = true;
  }
  const glm::vec3 fall = space == EParticleSpace::Local ? glm::inverse(GetTransform().Rotation()) * gravity : gravity;

  // Age and move the living; keep them in birth order while dropping the dead.
  int write = 0;
  for (int i = 0; i < mCount; ++i) {
    Particle particle = mParticles[static_cast<size_t>(i)];
    particle.age += rDelta;
    if (particle.age >= particle.lifetime) continue;
    particle.velocity += fall * rDelta;
    particle.position += particle.velocity * rDelta;
    particle.rotation += particle.spin * rDelta;
    mParticles[static_cast<size_t>(write++)] = particle;
  }
  mCount = write;

  float offset = 0.0f;
  float left = rDelta;
  for (int cycles = 0; mEmitting && left > 0.0f && cycles < kMaxCyclesPerUpdate; ++cycles) {
    const float cycle = std::max(duration, kMinDuration);
    const float toEnd = std::max(cycle - mCycleTime, 0.0f);
    if (left < toEnd) {
      EmitSpan(left, offset, rDelta);
      mCycleTime += left;
      break;
    }
    EmitSpan(toEnd, offset, rDelta);
    offset += toEnd;
    left -= toEnd;
    if (loop) {
      mCycleTime = 0.0f;
    } else {
      mCycleTime = cycle;
      mEmitting = false;
    }
  }
  mPreviousPosition = here;
}

void ParticleSystem::EmitSpan(float rStep, float rFrameOffset, float rDelta) {
  const float start = mCycleTime;
  const float end = mCycleTime + rStep;
  // Half-open [start, end): a burst on the boundary of two spans fires once, in the later one.
  for (const ParticleBurst& burst : bursts) {
    if (burst.time < start || burst.time >= end) continue;
    for (int i = 0; i < burst.count && mCount < mMaxParticles; ++i) Birth(rFrameOffset + (burst.time - start), rDelta);
  }
  if (!(rate > 0.0f)) return;
  // The k-th birth of this span comes when the debt reaches k: tau_k = (k - debt) / rate.
  const float debt = mEmitDebt;
  int births = 0;
  for (;;) {
    const float tau = (static_cast<float>(births + 1) - debt) / rate;
    if (tau >= rStep) break;
    ++births;
    if (mCount < mMaxParticles) Birth(rFrameOffset + std::max(tau, 0.0f), rDelta);
  }
  mEmitDebt = std::max(debt + rate * rStep - static_cast<float>(births), 0.0f);
}

void ParticleSystem::Birth(float rFrameOffset, float rDelta) {
  if (mCount >= mMaxParticles) return;
  Particle particle;
  particle.lifetime = std::max(lifetime.Pick(mRandom), kMinLifetime);
  const float startSpeed = speed.Pick(mRandom);
  particle.size = size.Pick(mRandom);
  particle.rotation = glm::radians(rotation.Pick(mRandom));
  particle.spin = glm::radians(spin.Pick(mRandom));
  const glm::vec3 heading = StartDirection();
  const glm::vec3 offset = StartOffset();
  glm::vec3 fall = gravity;
  if (space == EParticleSpace::World) {
    const float along = rDelta > 0.0f ? rFrameOffset / rDelta : 1.0f;
    const glm::vec3 here(mToWorld[3]);
    particle.position = glm::mix(mPreviousPosition, here, along) + glm::mat3(mToWorld) * offset;
    particle.velocity = GetTransform().Rotation() * heading * startSpeed;
  } else {
    particle.position = offset;
    particle.velocity = heading * startSpeed;
    fall = glm::inverse(GetTransform().Rotation()) * gravity;
  }
  // The rest of the frame after the birth.
  const float lived = std::max(rDelta - rFrameOffset, 0.0f);
  particle.age = lived;
  if (particle.age >= particle.lifetime) return;
  particle.velocity += fall * lived;
  particle.position += particle.velocity * lived;
  particle.rotation += particle.spin * lived;
  mParticles[static_cast<size_t>(mCount++)] = particle;
}

glm::vec3 ParticleSystem::StartDirection() {
  const float length = glm::length(direction);
  const glm::vec3 axis = length > 1e-6f ? direction / length : glm::vec3(0.0f, 1.0f, 0.0f);
  if (!(spread > 0.0f)) return axis;
  // Uniform over the spherical cap: cos(theta) uniform in [cos(spread), 1].
  const float cosMax = std::cos(glm::radians(std::min(spread, 180.0f)));
  const float cosTheta = 1.0f - mRandom.Value() * (1.0f - cosMax);
  const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
  const float phi = glm::two_pi<float>() * mRandom.Value();
  const glm::vec3 helper = std::abs(axis.x) < 0.9f ? glm::vec3(1.0f, 0.0f, 0.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
  const glm::vec3 across = glm::normalize(glm::cross(axis, helper));
  const glm::vec3 other = glm::cross(axis, across);
  return axis * cosTheta + (across * std::cos(phi) + other * std::sin(phi)) * sinTheta;
}

glm::vec3 ParticleSystem::StartOffset() {
  if (!(radius > 0.0f)) return glm::vec3(0.0f);
  // Uniform in the ball: a uniform direction, and a distance whose cube is uniform.
  const float z = 2.0f * mRandom.Value() - 1.0f;
  const float phi = glm::two_pi<float>() * mRandom.Value();
  const float ring = std::sqrt(std::max(0.0f, 1.0f - z * z));
  const float distance = radius * std::cbrt(mRandom.Value());
  return glm::vec3(ring * std::cos(phi), z, ring * std::sin(phi)) * distance;
}

std::span<const ParticleDraw> ParticleSystem::Particles() const {
  const bool local = space == EParticleSpace::Local;
  // The transform as it is now: a tween that moved the emitter after the update still carries it.
  const glm::mat4 toWorld = local ? GetTransform().LocalToWorld() : glm::mat4(1.0f);
  for (int i = 0; i < mCount; ++i) {
    const Particle& particle = mParticles[static_cast<size_t>(i)];
    const float age = particle.age / particle.lifetime;
    ParticleDraw& draw = mDraw[static_cast<size_t>(i)];
    draw.position = local ? glm::vec3(toWorld * glm::vec4(particle.position, 1.0f)) : particle.position;
    draw.size = particle.size * sizeOverLifetime.Evaluate(age);
    draw.colour = color * colorOverLifetime.Evaluate(age);
    draw.rotation = particle.rotation;
  }
  return std::span<const ParticleDraw>(mDraw.data(), static_cast<size_t>(mCount));
}

}  // namespace eng
