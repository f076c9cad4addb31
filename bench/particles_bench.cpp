// Particles: a looping spray that keeps about 500 particles alive, updated and drawn-listed every
// frame, and the heap allocations that costs (alloc_counter.h); allocs_per_frame must read 0.
#include <benchmark/benchmark.h>

#include "alloc_counter.h"
#include "engine/particles/particles.h"
#include "engine/world.h"

namespace {

constexpr float kFrame = eng::Time::kHeadlessFrame;

// 500 births a second living 1 s each: ~500 live in the steady state, with ~8 births and deaths a frame.
eng::ParticleSystem& MakeSpray(eng::World& rWorld, eng::EParticleSpace rSpace) {
  eng::SceneObject& object = rWorld.CreateObject("Spray");
  object.SetActive(false);
  auto& spray = object.AddComponent<eng::ParticleSystem>();
  spray.SetMaxParticles(600);
  spray.loop = true;
  spray.rate = 500.0f;
  spray.lifetime = {0.9f, 1.1f};
  spray.speed = {1.0f, 3.0f};
  spray.size = {0.05f, 0.2f};
  spray.rotation = {0.0f, 360.0f};
  spray.spin = {-90.0f, 90.0f};
  spray.spread = 40.0f;
  spray.radius = 0.2f;
  spray.gravity = {0.0f, -4.0f, 0.0f};
  spray.space = rSpace;
  spray.sizeOverLifetime.keys = {{0.0f, 0.3f}, {0.2f, 1.0f}, {1.0f, 0.0f}};
  spray.colorOverLifetime.keys = {{0.0f, glm::vec4(1.0f)}, {0.7f, glm::vec4(1.0f)}, {1.0f, glm::vec4(1.0f, 1.0f, 1.0f, 0.0f)}};
  object.SetActive(true);
  return spray;
}

void Run(benchmark::State& rState, eng::EParticleSpace rSpace) {
  eng::World world;
  eng::ParticleSystem& spray = MakeSpray(world, rSpace);
  // Two seconds to reach the steady state.
  for (int i = 0; i < 120; ++i) world.RunFrame(kFrame);
  double live = 0.0;
  double drawn = 0.0;
  float x = 0.0f;
  const long long before = benchalloc::Allocations();
  for (auto _ : rState) {
    // The emitter moves, as a hand-over effect under a tween would.
    x += 0.01f;
    spray.Owner().GetTransform().SetPosition({x, 0.0f, 0.0f});
    spray.Simulate(kFrame);
    const auto particles = spray.Particles();
    benchmark::DoNotOptimize(particles.data());
    live += spray.ParticleCount();
    drawn += static_cast<double>(particles.size());
  }
  const double frames = static_cast<double>(rState.iterations());
  rState.counters["allocs_per_frame"] = static_cast<double>(benchalloc::Allocations() - before) / frames;
  rState.counters["live_particles"] = live / frames;
  rState.SetItemsProcessed(static_cast<int64_t>(drawn));
}

// One update and one draw list of ~500 world-space particles.
void BM_Particles500WorldUpdateAndDrawList(benchmark::State& rState) { Run(rState, eng::EParticleSpace::World); }
BENCHMARK(BM_Particles500WorldUpdateAndDrawList);

// The same in local space (the draw list carries every particle through the emitter's matrix).
void BM_Particles500LocalUpdateAndDrawList(benchmark::State& rState) { Run(rState, eng::EParticleSpace::Local); }
BENCHMARK(BM_Particles500LocalUpdateAndDrawList);

// Whole headless frames with the spray in them: what the frame loop pays around the updater.
void BM_Particles500WholeFrame(benchmark::State& rState) {
  eng::World world;
  eng::ParticleSystem& spray = MakeSpray(world, eng::EParticleSpace::World);
  for (int i = 0; i < 120; ++i) world.RunFrame(kFrame);
  const long long before = benchalloc::Allocations();
  double live = 0.0;
  for (auto _ : rState) {
    world.RunFrame(kFrame);
    live += spray.ParticleCount();
  }
  const double frames = static_cast<double>(rState.iterations());
  rState.counters["allocs_per_frame"] = static_cast<double>(benchalloc::Allocations() - before) / frames;
  rState.counters["live_particles"] = live / frames;
}
BENCHMARK(BM_Particles500WholeFrame);

}  // namespace
