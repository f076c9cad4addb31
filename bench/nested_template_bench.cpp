// Documents that repeat a part: a shelf of 30 copies of a 21-node item, written out 30 times in one
// file (flat) and as one item template placed 30 times (nested), each loaded from scratch; and the
// JSON parse of the 200-node tree alone, the share of a template load that reading the text costs.
#include <string>

#include <benchmark/benchmark.h>

#include "bench_documents.h"
#include "engine/assets/asset_files.h"
#include "engine/assets/assets.h"
#include "engine/world.h"

namespace {

using benchdocs::BenchAssets;

constexpr int kItemNodes = 21;  // a root, 4 children, 16 grandchildren
constexpr int kCopies = 30;

// The shelf with each item written out in full (references re-written to the copy's place).
std::string FlatShelf() {
  std::string json = "{\"name\":\"Shelf\",\"children\":[";
  for (int copy = 0; copy < kCopies; ++copy) {
    const std::string name = "Item" + std::to_string(copy);
    if (copy > 0) json += ',';
    json += benchdocs::NodeJson(0, kItemNodes, name, name);
  }
  return json + "]}";
}

// Loads rPath from a fresh cache each time: file, parse, build, references.
void LoadEachTime(benchmark::State& rState, const BenchAssets& rAssets, const char* rPath) {
  benchdocs::RegisterBenchComponents();
  eng::World world;
  eng::ResourcesStore store(world, rAssets.Root());
  for (auto _ : rState) {
    eng::TemplateRef shelf = store.LoadTemplate(rPath);
    if (shelf == nullptr) {
      rState.SkipWithError("the bench document did not load");
      return;
    }
    benchmark::DoNotOptimize(shelf.get());
    shelf.reset();
    store.UnloadUnused();
  }
  rState.counters["nodes"] = static_cast<double>(kItemNodes * kCopies + 1);
}

void BM_LoadFlatShelf30(benchmark::State& rState) {
  BenchAssets assets;
  assets.Write("Bench/FlatShelf.json", FlatShelf());
  LoadEachTime(rState, assets, "Bench/FlatShelf");
}
BENCHMARK(BM_LoadFlatShelf30)->Unit(benchmark::kMicrosecond);

// The JSON text of the 200-node tree read into a document, nothing built.
void BM_ParseDocument200(benchmark::State& rState) {
  const std::string text = benchdocs::TreeJson(200);
  for (auto _ : rState) {
    eng::FieldReader reader("Bench/Tree.json", nullptr);
    auto document = eng::assetfiles::ParseText(text, reader);
    if (!document) {
      rState.SkipWithError("the bench document did not parse");
      return;
    }
    benchmark::DoNotOptimize(document->size());
  }
  rState.SetBytesProcessed(static_cast<int64_t>(rState.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseDocument200)->Unit(benchmark::kMicrosecond);

}  // namespace
