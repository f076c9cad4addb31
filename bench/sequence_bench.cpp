// Timed sequences: 10,000 waiting sequences checked in one frame, of which 1,000 resume.
#include <benchmark/benchmark.h>

#include "alloc_counter.h"
#include "engine/world.h"

namespace {

class Holder final : public eng::Component {};

eng::Sequence WaitLoop(float rSeconds, int* rResumes) {
  while (true) {
    co_await eng::Wait(rSeconds);
    ++*rResumes;
  }
}

// 9,000 sequences wait far in the future; 1,000 wait exactly one frame, so each frame checks 10,000
// and resumes 1,000.
void BM_SequencesCheck10kResume1k(benchmark::State& rState) {
  eng::World world;
  world.Sequences().Reserve(10000);
  auto& holder = world.CreateObject("holder").AddComponent<Holder>();
  int resumes = 0;
  for (int i = 0; i < 10000; ++i) {
    holder.StartSequence(WaitLoop(i % 10 == 0 ? eng::Time::kHeadlessFrame : 1.0e6f, &resumes));
  }
  world.RunFrame(eng::Time::kHeadlessFrame);
  const int resumesBefore = resumes;
  const long long allocationsBefore = benchalloc::Allocations();
  for (auto _ : rState) {
    world.RunFrame(eng::Time::kHeadlessFrame);
  }
  const double frames = static_cast<double>(rState.iterations());
  rState.counters["resumes_per_frame"] = static_cast<double>(resumes - resumesBefore) / frames;
  rState.counters["allocs_per_frame"] = static_cast<double>(benchalloc::Allocations() - allocationsBefore) / frames;
}
BENCHMARK(BM_SequencesCheck10kResume1k);

}  // namespace
