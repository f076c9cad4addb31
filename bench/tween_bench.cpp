// Tweens: 10,000 running tweens advanced by one frame, and the heap allocations that costs
// (counted by alloc_counter.h over the whole binary); allocs_per_frame must read 0.
#include <benchmark/benchmark.h>

#include <vector>

#include "alloc_counter.h"
#include "engine/tween/tween_system.h"
#include "engine/world.h"

namespace {

constexpr int kTweens = 10000;

class Dial final : public eng::Component {
 public:
  float value = 0.0f;
};

void ReportAllocations(benchmark::State& rState, long long rBefore) {
  const double frames = static_cast<double>(rState.iterations());
  rState.counters["allocs_per_frame"] = static_cast<double>(benchalloc::Allocations() - rBefore) / frames;
  rState.counters["tweens"] = kTweens;
  rState.SetItemsProcessed(static_cast<int64_t>(rState.iterations()) * kTweens);
}

// World-position tweens on 10,000 objects, mixed easings and lengths. Endless back-and-forth tweens
// never finish, so every iteration advances all 10,000.
void BM_Tween10kMoveAdvance(benchmark::State& rState) {
  const long long setupBefore = benchalloc::Allocations();
  eng::World world;
  world.Tweens().Reserve(kTweens);
  for (int i = 0; i < kTweens; ++i) {
    eng::SceneObject& object = world.CreateObject("Crate");
    const float length = 0.5f + static_cast<float>(i % 7) * 0.25f;
    eng::TweenMove(object, {static_cast<float>(i % 100), 3.0f, 1.0f}, length)
        .SetEase(static_cast<eng::EEase>(i % eng::kEaseCount))
        .SetLoops(-1, eng::ELoop::Yoyo);
  }
  world.Tweens().Advance(eng::Time::kHeadlessFrame);
  const long long before = benchalloc::Allocations();
  for (auto _ : rState) {
    world.Tweens().Advance(eng::Time::kHeadlessFrame);
  }
  ReportAllocations(rState, before);
  // Building 10,000 objects does allocate: a live count here shows the counter is counting.
  rState.counters["allocs_setup"] = static_cast<double>(before - setupBefore);
}
BENCHMARK(BM_Tween10kMoveAdvance);

// Float tweens through a setter on 10,000 components (the slider and material path).
void BM_Tween10kFloatAdvance(benchmark::State& rState) {
  eng::World world;
  world.Tweens().Reserve(kTweens);
  for (int i = 0; i < kTweens; ++i) {
    Dial& dial = world.CreateObject("Dial").AddComponent<Dial>();
    eng::TweenFloat(dial, 0.0f, 1.0f, 0.75f, [target = &dial](float rValue) { target->value = rValue; })
        .SetEase(eng::EEase::Linear)
        .SetLoops(-1, eng::ELoop::Yoyo);
  }
  world.Tweens().Advance(eng::Time::kHeadlessFrame);
  const long long before = benchalloc::Allocations();
  for (auto _ : rState) {
    world.Tweens().Advance(eng::Time::kHeadlessFrame);
  }
  ReportAllocations(rState, before);
}
BENCHMARK(BM_Tween10kFloatAdvance);

// The same 10,000 move tweens inside whole headless frames: what the frame loop pays around them.
void BM_Tween10kMoveWholeFrame(benchmark::State& rState) {
  eng::World world;
  world.Tweens().Reserve(kTweens);
  for (int i = 0; i < kTweens; ++i) {
    eng::SceneObject& object = world.CreateObject("Crate");
    eng::TweenMove(object, {1.0f, 2.0f, 3.0f}, 1.0f).SetLoops(-1, eng::ELoop::Yoyo);
  }
  world.RunFrame(eng::Time::kHeadlessFrame);
  const long long before = benchalloc::Allocations();
  for (auto _ : rState) {
    world.RunFrame(eng::Time::kHeadlessFrame);
  }
  ReportAllocations(rState, before);
}
BENCHMARK(BM_Tween10kMoveWholeFrame);

// Churn: each frame starts 1,000 float tweens of 0.01 s, shorter than the frame, each with a small
// completion action, and the same frame's advance completes all of them (completions_per_frame reads
// 1,000). Once the pool has grown, starting a tween whose functions fit the small buffer of
// std::function allocates nothing either (allocs_per_start).
void BM_Tween1kStartAndCompletePerFrame(benchmark::State& rState) {
  constexpr int kPerFrame = 1000;
  eng::World world;
  world.Tweens().Reserve(2 * kPerFrame);
  std::vector<Dial*> dials;
  for (int i = 0; i < kPerFrame; ++i) dials.push_back(&world.CreateObject("Dial").AddComponent<Dial>());
  long long completions = 0;
  auto startAll = [&] {
    for (Dial* dial : dials) {
      eng::TweenFloat(*dial, 0.0f, 1.0f, 0.01f, [dial](float rValue) { dial->value = rValue; })
          .OnComplete([&completions] { ++completions; });
    }
  };
  startAll();
  world.Tweens().Advance(eng::Time::kHeadlessFrame);
  const long long before = benchalloc::Allocations();
  for (auto _ : rState) {
    startAll();
    world.Tweens().Advance(eng::Time::kHeadlessFrame);
  }
  const double frames = static_cast<double>(rState.iterations());
  rState.counters["allocs_per_start"] = static_cast<double>(benchalloc::Allocations() - before) / (frames * kPerFrame);
  rState.counters["completions_per_frame"] = static_cast<double>(completions) / (frames + 1.0);
  rState.SetItemsProcessed(static_cast<int64_t>(rState.iterations()) * kPerFrame);
}
BENCHMARK(BM_Tween1kStartAndCompletePerFrame);

}  // namespace
