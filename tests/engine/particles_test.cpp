// Particle systems over fixed headless frames: how many particles live when (bursts, rate, once and
// loop, the pool's cap, Stop, finished), lifetimes, motion under gravity and inside the cone, size and
// colour over lifetime, world and local space under a moving emitter, activation, time scale, the
// seeded streams (a golden-style hash of two runs), and the updater's list.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "anim_fixture.h"
#include "engine/particles/particles.h"
#include "engine/platform/headless/headless_driver.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "world_fixture.h"

namespace enginetest {
namespace {

using eng::EParticleSpace;
using eng::EParticleStop;
using eng::ParticleRange;
using eng::ParticleSystem;

ParticleSystem& MakeSystem(eng::World& rWorld, const std::function<void(ParticleSystem&)>& rSetup, const char* rName = "Effect") {
  eng::SceneObject& object = rWorld.CreateObject(rName);
  // Settings go in while the object is inactive, as a document would set them before it plays.
  object.SetActive(false);
  ParticleSystem& system = object.AddComponent<ParticleSystem>();
  rSetup(system);
  object.SetActive(true);
  return system;
}

// --- how many live when ---

struct Checkpoint {
  int frame;  // frames run so far (each 1/60 s)
  int count;
  bool emitting;
};

struct EmissionCase {
  const char* label;
  std::function<void(ParticleSystem&)> setup;
  std::vector<Checkpoint> checkpoints;
};

void PrintTo(const EmissionCase& rCase, std::ostream* rOut) { *rOut << rCase.label; }

class ParticleEmission : public WorldTest, public ::testing::WithParamInterface<EmissionCase> {};

TEST_P(ParticleEmission, LiveCountsFollowBurstsRateAndCycles) {
  ParticleSystem& system = MakeSystem(world, GetParam().setup);
  int frame = 0;
  for (const Checkpoint& checkpoint : GetParam().checkpoints) {
    Frames(checkpoint.frame - frame);
    frame = checkpoint.frame;
    EXPECT_EQ(system.ParticleCount(), checkpoint.count) << "after frame " << frame;
    EXPECT_EQ(system.IsEmitting(), checkpoint.emitting) << "after frame " << frame;
    EXPECT_EQ(system.Particles().size(), static_cast<size_t>(system.ParticleCount()));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParticleEmission,
    ::testing::Values(
        // 30 at once, dying together at 0.5 s; emission ends with the 1 s cycle.
        EmissionCase{"BurstOnce",
                     [](ParticleSystem& rSystem) {
                       rSystem.bursts = {{0.0f, 30}};
                       rSystem.lifetime = ParticleRange::Constant(0.5f);
                     },
                     {{1, 30, true}, {29, 30, true}, {31, 0, true}, {59, 0, true}, {61, 0, false}}},
        // Two bursts in one cycle.
        EmissionCase{"TwoBursts",
                     [](ParticleSystem& rSystem) {
                       rSystem.bursts = {{0.0f, 10}, {0.5f, 10}};
                       rSystem.lifetime = ParticleRange::Constant(10.0f);
                     },
                     {{1, 10, true}, {29, 10, true}, {31, 20, true}, {90, 20, false}}},
        // A looping cycle fires its burst again every 0.5 s.
        EmissionCase{"BurstLoop",
                     [](ParticleSystem& rSystem) {
                       rSystem.duration = 0.5f;
                       rSystem.loop = true;
                       rSystem.bursts = {{0.0f, 5}};
                       rSystem.lifetime = ParticleRange::Constant(10.0f);
                     },
                     {{1, 5, true}, {29, 5, true}, {31, 10, true}, {61, 15, true}, {121, 25, true}}},
        // 10 a second, half an interval in: births at 0.05, 0.15, ... 0.95 s.
        EmissionCase{"RateOnce",
                     [](ParticleSystem& rSystem) {
                       rSystem.rate = 10.0f;
                       rSystem.lifetime = ParticleRange::Constant(10.0f);
                     },
                     {{2, 0, true}, {4, 1, true}, {8, 1, true}, {10, 2, true}, {30, 5, true}, {58, 10, true}, {120, 10, false}}},
        // Looping rate with short lives settles where births and deaths balance: 0.25 s x 12/s = 3.
        EmissionCase{"RateLoopSteadyState",
                     [](ParticleSystem& rSystem) {
                       rSystem.rate = 12.0f;
                       rSystem.loop = true;
                       rSystem.lifetime = ParticleRange::Constant(0.25f);
                     },
                     {{62, 3, true}, {122, 3, true}, {602, 3, true}}},
        // The pool's cap drops births past it.
        EmissionCase{"PoolCap",
                     [](ParticleSystem& rSystem) {
                       rSystem.SetMaxParticles(8);
                       rSystem.bursts = {{0.0f, 20}};
                       rSystem.lifetime = ParticleRange::Constant(10.0f);
                     },
                     {{1, 8, true}, {30, 8, true}}},
        // A burst at the cycle's end belongs to no cycle.
        EmissionCase{"BurstAtDurationNeverFires",
                     [](ParticleSystem& rSystem) {
                       rSystem.bursts = {{1.0f, 10}, {2.0f, 10}};
                       rSystem.lifetime = ParticleRange::Constant(10.0f);
                     },
                     {{30, 0, true}, {120, 0, false}}}),
    [](const auto& rInfo) { return std::string(rInfo.param.label); });

// --- lifetimes, finishing, Stop and Play ---

TEST_F(WorldTest, ParticleLifetimesSpreadOverTheirRangeAndTheSystemFinishesWithTheLastOne) {
  ParticleSystem& system = MakeSystem(world, [](ParticleSystem& rSystem) {
    rSystem.SetMaxParticles(200);
    rSystem.bursts = {{0.0f, 200}};
    rSystem.lifetime = {0.2f, 0.6f};
    rSystem.duration = 0.1f;
  });
  Frames(11);  // 0.18 s: none is due yet
  EXPECT_EQ(system.ParticleCount(), 200);
  Frames(13);  // 0.4 s: half-way through the range, some died, some live
  EXPECT_GT(system.ParticleCount(), 40);
  EXPECT_LT(system.ParticleCount(), 160);
  EXPECT_TRUE(system.IsAlive());
  Frames(13);  // 0.62 s: past the longest life
  EXPECT_EQ(system.ParticleCount(), 0);
  EXPECT_FALSE(system.IsEmitting());
  EXPECT_FALSE(system.IsAlive());
}

TEST_F(WorldTest, StopEndsEmissionAndTheParticlesLiveOut) {
  ParticleSystem& system = MakeSystem(world, [](ParticleSystem& rSystem) {
    rSystem.rate = 30.0f;
    rSystem.loop = true;
    rSystem.lifetime = ParticleRange::Constant(1.0f);
  });
  Frames(30);
  const int live = system.ParticleCount();
  EXPECT_EQ(live, 15);
  system.Stop();
  EXPECT_FALSE(system.IsEmitting());
  EXPECT_TRUE(system.IsAlive());
  Frames(10);  // the oldest is 0.67 s old: nothing died, nothing was born
  EXPECT_EQ(system.ParticleCount(), live);
  Frames(60);
  EXPECT_EQ(system.ParticleCount(), 0);
  EXPECT_FALSE(system.IsAlive());
}

TEST_F(WorldTest, StopWithClearRemovesEveryParticleAtOnce) {
  ParticleSystem& system = MakeSystem(world, [](ParticleSystem& rSystem) {
    rSystem.bursts = {{0.0f, 12}};
    rSystem.lifetime = ParticleRange::Constant(5.0f);
  });
  Frame();
  ASSERT_EQ(system.ParticleCount(), 12);
  system.Stop(EParticleStop::Clear);
  EXPECT_EQ(system.ParticleCount(), 0);
  EXPECT_TRUE(system.Particles().empty());
  EXPECT_FALSE(system.IsAlive());
  Frames(5);
  EXPECT_EQ(system.ParticleCount(), 0);
}

TEST_F(WorldTest, PlayAfterStopStartsANewCycleAndPlayWhilePlayingChangesNothing) {
  ParticleSystem& system = MakeSystem(world, [](ParticleSystem& rSystem) {
    rSystem.bursts = {{0.0f, 4}};
    rSystem.lifetime = ParticleRange::Constant(5.0f);
  });
  Frames(10);
  system.Play();  // still emitting: no restart, no second burst
  Frames(10);
  EXPECT_EQ(system.ParticleCount(), 4);
  EXPECT_NEAR(system.CycleTime(), 20.0f / 60.0f, 1e-4f);
  system.Stop();
  system.Play();
  Frame();
  EXPECT_EQ(system.ParticleCount(), 8);
  EXPECT_NEAR(system.CycleTime(), 1.0f / 60.0f, 1e-5f);
}

TEST_F(WorldTest, ParticleSystemsPlayOnActivationAndDeactivationClears) {
  ParticleSystem& autoPlay = MakeSystem(world, [](ParticleSystem& rSystem) {
    rSystem.bursts = {{0.0f, 3}};
    rSystem.lifetime = ParticleRange::Constant(5.0f);
  });
  ParticleSystem& manual = MakeSystem(world, [](ParticleSystem& rSystem) {
    rSystem.playOnActivation = false;
    rSystem.bursts = {{0.0f, 3}};
    rSystem.lifetime = ParticleRange::Constant(5.0f);
  });
  Frame();
  EXPECT_EQ(autoPlay.ParticleCount(), 3);
  EXPECT_EQ(manual.ParticleCount(), 0);
  EXPECT_FALSE(manual.IsAlive());
  manual.Play();
  Frame();
  EXPECT_EQ(manual.ParticleCount(), 3);

  // A pooled effect: put away inactive, taken out again later, plays from the start.
  autoPlay.Owner().SetActive(false);
  EXPECT_EQ(autoPlay.ParticleCount(), 0);
  EXPECT_FALSE(autoPlay.IsAlive());
  Frames(3);
  autoPlay.Owner().SetActive(true);
  Frame();
  EXPECT_EQ(autoPlay.ParticleCount(), 3);
  EXPECT_NEAR(autoPlay.CycleTime(), 1.0f / 60.0f, 1e-5f);
}

TEST_F(WorldTest, TimeScaleZeroStandsParticlesStill) {
  ParticleSystem& system = MakeSystem(world, [](ParticleSystem& rSystem) {
    rSystem.rate = 20.0f;
    rSystem.loop = true;
    rSystem.speed = ParticleRange::Constant(1.0f);
  });
  Frames(20);
  const std::vector<eng::ParticleDraw> before(system.Particles().begin(), system.Particles().end());
  world.GetTime().timeScale = 0.0f;
  Frames(30);
  ASSERT_EQ(system.Particles().size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(system.Particles()[i].position, before[i].position);
}

// --- motion, size and colour ---

TEST_F(WorldTest, AParticleFlightFollowsItsSpeedAndGravity) {
  ParticleSystem& system = MakeSystem(world, [](ParticleSystem& rSystem) {
    rSystem.bursts = {{0.0f, 1}};
    rSystem.lifetime = ParticleRange::Constant(5.0f);
    rSystem.direction = {1.0f, 0.0f, 0.0f};
    rSystem.speed = ParticleRange::Constant(2.0f);
    rSystem.gravity = {0.0f, -10.0f, 0.0f};
  });
  system.Owner().GetTransform().SetPosition({0.0f, 5.0f, 0.0f});
  Frames(30);
  ASSERT_EQ(system.ParticleCount(), 1);
  const glm::vec3 at = system.Particles()[0].position;
  // x = 2 t; y = 5 - g t^2 / 2, within what stepping at 1/60 s costs.
  EXPECT_NEAR(at.x, 1.0f, 1e-4f);
  EXPECT_NEAR(at.y, 5.0f - 1.25f, 0.05f);
  EXPECT_NEAR(at.z, 0.0f, 1e-5f);
}

TEST_F(WorldTest, StartDirectionsStayInsideTheConeAndFillIt) {
  ParticleSystem& system = MakeSystem(world, [](ParticleSystem& rSystem) {
    rSystem.SetMaxParticles(300);
    rSystem.bursts = {{0.0f, 300}};
    rSystem.lifetime = ParticleRange::Constant(5.0f);
    rSystem.direction = {0.0f, 0.0f, 1.0f};
    rSystem.spread = 30.0f;
  });
  // Turned so the cone's local +z points along world +x.
  system.Owner().GetTransform().SetEulerAngles({0.0f, 90.0f, 0.0f});
  Frame();
  float widest = 0.0f;
  for (const eng::ParticleDraw& particle : system.Particles()) {
    const float angle = glm::degrees(std::acos(glm::clamp(glm::dot(glm::normalize(particle.position), glm::vec3(1, 0, 0)), -1.0f, 1.0f)));
    EXPECT_LE(angle, 30.01f);
    widest = std::max(widest, angle);
  }
  EXPECT_GT(widest, 25.0f);
}

TEST_F(WorldTest, SizeAndColourFollowTheirCurvesOverLifetime) {
  ParticleSystem& system = MakeSystem(world, [](ParticleSystem& rSystem) {
    rSystem.bursts = {{0.0f, 1}};
    rSystem.lifetime = ParticleRange::Constant(1.0f);
    rSystem.size = ParticleRange::Constant(0.5f);
    rSystem.color = {1.0f, 0.5f, 0.0f, 1.0f};
    rSystem.sizeOverLifetime.keys = {{0.0f, 0.0f}, {0.25f, 2.0f}, {1.0f, 0.0f}};
    rSystem.colorOverLifetime.keys = {{0.0f, glm::vec4(1.0f)}, {1.0f, glm::vec4(1.0f, 1.0f, 1.0f, 0.0f)}};
  });
  struct Sample {
    int frames;
    float size;
    float alpha;
  };
  int frame = 0;
  for (const Sample& sample : {Sample{15, 1.0f, 0.75f}, Sample{45, 1.0f / 3.0f, 0.25f}}) {
    Frames(sample.frames - frame);
    frame = sample.frames;
    ASSERT_EQ(system.ParticleCount(), 1);
    const eng::ParticleDraw& particle = system.Particles()[0];
    EXPECT_NEAR(particle.size, sample.size, 1e-3f) << "frame " << frame;
    EXPECT_NEAR(particle.colour.a, sample.alpha, 1e-3f) << "frame " << frame;
    EXPECT_FLOAT_EQ(particle.colour.g, 0.5f);
  }
}

// --- simulation space ---

TEST_F(WorldTest, WorldParticlesStayWhereBornAndLocalParticlesMoveWithTheEmitter) {
  auto still = [](EParticleSpace rSpace) {
    return [rSpace](ParticleSystem& rSystem) {
      rSystem.space = rSpace;
      rSystem.bursts = {{0.0f, 1}};
      rSystem.lifetime = ParticleRange::Constant(5.0f);
      rSystem.speed = ParticleRange::Constant(0.0f);
    };
  };
  ParticleSystem& inWorld = MakeSystem(world, still(EParticleSpace::World), "WorldFx");
  ParticleSystem& inLocal = MakeSystem(world, still(EParticleSpace::Local), "LocalFx");
  Frame();
  for (ParticleSystem* system : {&inWorld, &inLocal}) {
    system->Owner().GetTransform().SetPosition({4.0f, 0.0f, 0.0f});
    system->Owner().GetTransform().SetEulerAngles({0.0f, 90.0f, 0.0f});
  }
  Frames(3);
  EXPECT_EQ(inWorld.Particles()[0].position, glm::vec3(0.0f));
  EXPECT_NEAR(glm::distance(inLocal.Particles()[0].position, glm::vec3(4.0f, 0.0f, 0.0f)), 0.0f, 1e-5f);
  // Moved after the update (a tween does that): local particles are drawn where the emitter is now.
  inLocal.Owner().GetTransform().SetPosition({0.0f, 2.0f, 0.0f});
  EXPECT_NEAR(glm::distance(inLocal.Particles()[0].position, glm::vec3(0.0f, 2.0f, 0.0f)), 0.0f, 1e-5f);
}

TEST_F(WorldTest, LocalParticlesTurnWithTheEmitterAndWorldParticlesKeepTheirHeading) {
  auto flying = [](EParticleSpace rSpace) {
    return [rSpace](ParticleSystem& rSystem) {
      rSystem.space = rSpace;
      rSystem.bursts = {{0.0f, 1}};
      rSystem.lifetime = ParticleRange::Constant(5.0f);
      rSystem.direction = {0.0f, 0.0f, 1.0f};
      rSystem.speed = ParticleRange::Constant(1.0f);
    };
  };
  ParticleSystem& inWorld = MakeSystem(world, flying(EParticleSpace::World), "WorldFx");
  ParticleSystem& inLocal = MakeSystem(world, flying(EParticleSpace::Local), "LocalFx");
  Frames(30);  // both 0.5 along +z
  for (ParticleSystem* system : {&inWorld, &inLocal}) system->Owner().GetTransform().SetEulerAngles({0.0f, 90.0f, 0.0f});
  Frames(30);
  const glm::vec3 worldAt = inWorld.Particles()[0].position;
  const glm::vec3 localAt = inLocal.Particles()[0].position;
  EXPECT_NEAR(worldAt.z, 1.0f, 1e-3f);
  EXPECT_NEAR(worldAt.x, 0.0f, 1e-3f);
  // The local particle's whole flight (1.0 along its emitter's +z) now lies along world +x.
  EXPECT_NEAR(localAt.x, 1.0f, 1e-3f);
  EXPECT_NEAR(localAt.z, 0.0f, 1e-3f);
}

TEST_F(WorldTest, BirthsOfAMovingWorldEmitterSpreadAlongItsPathWithinAFrame) {
  ParticleSystem& system = MakeSystem(world, [](ParticleSystem& rSystem) {
    rSystem.rate = 600.0f;  // 10 per frame
    rSystem.loop = true;
    rSystem.lifetime = ParticleRange::Constant(5.0f);
    rSystem.speed = ParticleRange::Constant(0.0f);
    rSystem.SetMaxParticles(1000);
  });
  Frame();
  system.Owner().GetTransform().SetPosition({1.0f, 0.0f, 0.0f});
  const int before = system.ParticleCount();
  Frame();
  const auto particles = system.Particles();
  ASSERT_EQ(particles.size(), static_cast<size_t>(before + 10));
  // The ten of this frame lie between where the emitter was (0) and is (1), in birth order.
  float last = -1.0f;
  for (size_t i = static_cast<size_t>(before); i < particles.size(); ++i) {
    EXPECT_GT(particles[i].position.x, last);
    EXPECT_GE(particles[i].position.x, 0.0f);
    EXPECT_LE(particles[i].position.x, 1.0f);
    last = particles[i].position.x;
  }
  EXPECT_NEAR(particles[static_cast<size_t>(before)].position.x, 0.05f, 1e-3f);
  EXPECT_NEAR(particles.back().position.x, 0.95f, 1e-3f);
}

TEST_F(WorldTest, AnEmitterOnAnAnimatedChildEmitsFromWhereThisFramesPosePutIt) {
  // The particle system comes first, so its updater is made before any animator asked for one;
  // the animators still update first.
  eng::SceneObject& figure = world.CreateObject("Figure");
  eng::SceneObject& hand = world.CreateObject("Hand", &figure);
  hand.SetActive(false);
  ParticleSystem& spark = hand.AddComponent<ParticleSystem>();
  spark.playOnActivation = false;
  spark.bursts = {{0.0f, 1}};
  spark.lifetime = ParticleRange::Constant(5.0f);
  spark.speed = ParticleRange::Constant(0.0f);
  hand.SetActive(true);
  Frame();
  eng::AnimatorController controller;
  eng::AnimatorLayer layer;
  layer.states = {State("Reach", Clip("Reach", 1.0f, true, {Curve("Hand", eng::EAnimProperty::Position, {0.0f, 1.0f}, {glm::vec4(0.0f), glm::vec4(0, 0, 6, 0)})}))};
  controller.layers = {layer};
  ASSERT_TRUE(figure.AddComponent<eng::Animator>().SetController(std::move(controller)));
  Frames(30);
  spark.Play();
  Frame();
  ASSERT_EQ(spark.ParticleCount(), 1);
  EXPECT_NEAR(spark.Particles()[0].position.z, 6.0f * 31.0f / 60.0f, 1e-4f);
}

TEST_F(WorldTest, EmitBirthsParticlesWithoutStartingEmission) {
  ParticleSystem& system = MakeSystem(world, [](ParticleSystem& rSystem) {
    rSystem.playOnActivation = false;
    rSystem.lifetime = ParticleRange::Constant(0.5f);
    rSystem.SetMaxParticles(6);
  });
  system.Emit(4);
  EXPECT_EQ(system.ParticleCount(), 4);
  EXPECT_FALSE(system.IsEmitting());
  EXPECT_TRUE(system.IsAlive());
  system.Emit(4);  // two fit
  EXPECT_EQ(system.ParticleCount(), 6);
  Frames(31);
  EXPECT_FALSE(system.IsAlive());
}

// --- seeded streams ---

uint64_t HashParticles(std::span<const eng::ParticleDraw> rParticles) {
  uint64_t hash = 1469598103934665603ull;  // FNV-1a over the bits of every drawn value
  for (const eng::ParticleDraw& particle : rParticles) {
    const float values[] = {particle.position.x, particle.position.y, particle.position.z, particle.size,
                            particle.colour.r,   particle.colour.a,   particle.rotation};
    for (float value : values) {
      uint32_t bits = 0;
      std::memcpy(&bits, &value, sizeof bits);
      for (int i = 0; i < 4; ++i) {
        hash ^= (bits >> (8 * i)) & 0xFFu;
        hash *= 1099511628211ull;
      }
    }
  }
  return hash;
}

void Spray(ParticleSystem& rSystem) {
  rSystem.SetMaxParticles(300);
  rSystem.rate = 120.0f;
  rSystem.loop = true;
  rSystem.bursts = {{0.0f, 40}};
  rSystem.lifetime = {0.5f, 1.5f};
  rSystem.speed = {1.0f, 3.0f};
  rSystem.size = {0.05f, 0.2f};
  rSystem.rotation = {0.0f, 360.0f};
  rSystem.spin = {-90.0f, 90.0f};
  rSystem.spread = 40.0f;
  rSystem.radius = 0.2f;
  rSystem.gravity = {0.0f, -4.0f, 0.0f};
}

// Runs a spray for a second in a fresh world; rExtra adds another system made after it.
uint64_t RunSpray(uint64_t rWorldSeed, uint32_t rSeed, bool rExtra) {
  eng::World world;
  eng::HeadlessDriver driver(world);
  world.GetRandom().Seed(rWorldSeed);
  ParticleSystem& spray = MakeSystem(world, [rSeed](ParticleSystem& rSystem) {
    Spray(rSystem);
    rSystem.seed = rSeed;
  });
  if (rExtra) MakeSystem(world, Spray, "Other");
  driver.Frames(60);
  return HashParticles(spray.Particles());
}

TEST(ParticleStreams, TheSameSeedGivesTheSameParticlesAndSystemsDoNotDisturbEachOther) {
  const uint64_t first = RunSpray(7, 0, false);
  EXPECT_EQ(RunSpray(7, 0, false), first);
  EXPECT_NE(RunSpray(8, 0, false), first);
  // A second system drawing from its own stream leaves the first one's particles as they were.
  EXPECT_EQ(RunSpray(7, 0, true), first);
  // A fixed seed looks the same whatever the world's seed.
  EXPECT_EQ(RunSpray(7, 1234, false), RunSpray(99, 1234, false));
  EXPECT_NE(RunSpray(7, 1234, false), first);
}

// --- the updater's list ---

TEST_F(WorldTest, TheUpdaterListsActiveSystemsOnlyAndDropsDestroyedOnes) {
  ParticleSystem& a = MakeSystem(world, [](ParticleSystem& rSystem) { rSystem.rate = 10.0f; });
  ParticleSystem& b = MakeSystem(world, [](ParticleSystem& rSystem) { rSystem.rate = 10.0f; });
  eng::ParticleUpdater* updater = eng::ParticleUpdater::Of(world);
  ASSERT_NE(updater, nullptr);
  EXPECT_EQ(updater->Systems().size(), 2u);
  b.Owner().SetActive(false);
  ASSERT_EQ(updater->Systems().size(), 1u);
  EXPECT_EQ(updater->Systems()[0], &a);
  world.Destroy(a.Owner());
  Frame();
  EXPECT_TRUE(updater->Systems().empty());
  Frames(2);  // nothing left to walk into
}

}  // namespace
}  // namespace enginetest
