// Documents that repeat a part: a shelf of 30 copies of a 21-node item, written out 30 times in one
// file (flat) and as one item template placed 30 times (nested), each loaded from scratch; and the
// JSON parse of the 200-node tree alone, the share of a template load that reading the text costs; and
// the shipped begin panel.
#include <string>

#include <benchmark/benchmark.h>

#include "bench_documents.h"
#include "engine/assets/asset_files.h"
#include "engine/assets/assets.h"
#include "engine/world.h"
#include "app/component_types.h"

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

// The same shelf placing the item template 30 times, each copy moved along x.
std::string NestedShelf() {
  std::string json = "{\"name\":\"Shelf\",\"children\":[";
  for (int copy = 0; copy < kCopies; ++copy) {
    if (copy > 0) json += ',';
    json += "{\"template\":\"Bench/Item\",\"name\":\"Item" + std::to_string(copy) + "\",\"transform\":{\"pos\":[" +
            std::to_string(copy) + ",1,0]}}";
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
  rState.counters["parsed_per_load"] = static_cast<double>(store.ParsedCount()) / static_cast<double>(rState.iterations());
}

void BM_LoadFlatShelf30(benchmark::State& rState) {
  BenchAssets assets;
  assets.Write("Bench/FlatShelf.json", FlatShelf());
  LoadEachTime(rState, assets, "Bench/FlatShelf");
}
BENCHMARK(BM_LoadFlatShelf30)->Unit(benchmark::kMicrosecond);

// The item is parsed and built once per load of the shelf, then copied 30 times.
void BM_LoadNestedShelf30(benchmark::State& rState) {
  BenchAssets assets;
  assets.Write("Bench/Item.json", benchdocs::TreeJson(kItemNodes));
  assets.Write("Bench/NestedShelf.json", NestedShelf());
  LoadEachTime(rState, assets, "Bench/NestedShelf");
}
BENCHMARK(BM_LoadNestedShelf30)->Unit(benchmark::kMicrosecond);

// The shipped begin panel (its 30 level items are one placed template), loaded from scratch each time.
void BM_LoadShippedBeginPanel(benchmark::State& rState) {
  app::RegisterComponentTypes();
  eng::World world;
  eng::ResourcesStore store(world, TAILOR_ASSETS_DIR);
  for (auto _ : rState) {
    eng::TemplateRef panel = store.LoadTemplate("UIPrefabs/BeginPanel");
    if (panel == nullptr) {
      rState.SkipWithError("the begin panel did not load");
      return;
    }
    benchmark::DoNotOptimize(panel.get());
    panel.reset();
    store.UnloadUnused();
  }
}
BENCHMARK(BM_LoadShippedBeginPanel)->Unit(benchmark::kMicrosecond);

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
