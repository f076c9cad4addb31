// Templates: a 200-node template (a four-way tree; every node with a transform, a roll and a tag,
// each with references inside the template) instantiated into the World, copied without attaching,
// and loaded from its document.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_documents.h"
#include "engine/assets/assets.h"
#include "engine/assets/tree_clone.h"
#include "engine/log.h"
#include "engine/world.h"

namespace {

using benchdocs::BenchAssets;
using benchdocs::RegisterBenchComponents;

constexpr int kNodes = 200;

// Writes the template "Bench/Tree".
void WriteTree(const BenchAssets& rAssets) { rAssets.Write("Bench/Tree.json", benchdocs::TreeJson(kNodes)); }

// Instantiate (clone + attach with creation hooks); every 64 copies are destroyed outside the timing.
void BM_InstantiateTemplate200(benchmark::State& rState) {
  RegisterBenchComponents();
  BenchAssets assets;
  WriteTree(assets);
  eng::World world;
  eng::ResourcesStore store(world, assets.Root());
  const eng::TemplateRef tree = store.LoadTemplate("Bench/Tree");
  if (tree == nullptr) {
    rState.SkipWithError("the bench template did not load");
    return;
  }
  std::vector<eng::SceneObject*> made;
  for (auto _ : rState) {
    made.push_back(store.Instantiate(tree, nullptr));
    if (made.size() == 64) {
      rState.PauseTiming();
      for (eng::SceneObject* object : made) world.Destroy(*object);
      world.RunFrame(eng::Time::kHeadlessFrame);
      made.clear();
      rState.ResumeTiming();
    }
  }
  rState.counters["nodes_per_s"] = benchmark::Counter(static_cast<double>(kNodes), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_InstantiateTemplate200)->Unit(benchmark::kMicrosecond);

// The copy alone, detached (no attach, no hooks), freed each time.
void BM_CloneDetached200(benchmark::State& rState) {
  RegisterBenchComponents();
  BenchAssets assets;
  WriteTree(assets);
  eng::World world;
  eng::ResourcesStore store(world, assets.Root());
  const eng::TemplateRef tree = store.LoadTemplate("Bench/Tree");
  if (tree == nullptr) {
    rState.SkipWithError("the bench template did not load");
    return;
  }
  std::string error;
  for (auto _ : rState) {
    auto copy = eng::clone::CloneTree(world, tree->Prototype(), error);
    benchmark::DoNotOptimize(copy.get());
  }
}
BENCHMARK(BM_CloneDetached200)->Unit(benchmark::kMicrosecond);

// Reading the document: file, JSON parse, tree build and references (unloaded again each time).
void BM_LoadTemplate200(benchmark::State& rState) {
  RegisterBenchComponents();
  BenchAssets assets;
  WriteTree(assets);
  eng::World world;
  eng::ResourcesStore store(world, assets.Root());
  for (auto _ : rState) {
    eng::TemplateRef tree = store.LoadTemplate("Bench/Tree");
    benchmark::DoNotOptimize(tree.get());
    tree.reset();
    store.UnloadUnused();
  }
}
BENCHMARK(BM_LoadTemplate200)->Unit(benchmark::kMicrosecond);

}  // namespace
