// Templates: a 200-node template (a four-way tree; every node with a transform, a roll and a tag,
// each with references inside the template) instantiated into the World, copied without attaching,
// and loaded from its document.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "engine/assets/assets.h"
#include "engine/assets/tree_clone.h"
#include "engine/log.h"
#include "engine/world.h"

namespace {

namespace fs = std::filesystem;

constexpr int kNodes = 200;
constexpr int kBranching = 4;

class BenchRoll final : public eng::Component {
 public:
  float length = 0.0f;
  int turns = 0;
  glm::vec3 axis{0.0f};
  eng::Ref<eng::SceneObject> anchor;
  std::vector<eng::Ref<eng::SceneObject>> pins;
};

class BenchTag final : public eng::Component {
 public:
  std::string label;
  glm::vec4 tint{1.0f};
  eng::Ref<BenchRoll> roll;
};

void RegisterBenchComponents() {
  eng::RegisterComponent<BenchRoll>("BenchRoll")
      .Field("length", &BenchRoll::length)
      .Field("turns", &BenchRoll::turns)
      .Field("axis", &BenchRoll::axis)
      .Field("anchor", &BenchRoll::anchor)
      .Field("pins", &BenchRoll::pins);
  eng::RegisterComponent<BenchTag>("BenchTag")
      .Field("label", &BenchTag::label)
      .Field("tint", &BenchTag::tint, eng::kColor)
      .Field("roll", &BenchTag::roll);
}

// Node i's parent is (i - 1) / 4; paths are from the root ("N1/N5/N21").
std::string PathOf(int rNode) {
  if (rNode == 0) return "/";
  std::vector<int> chain;
  for (int node = rNode; node != 0; node = (node - 1) / kBranching) chain.push_back(node);
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.empty()) path += '/';
    path += 'N';
    path += std::to_string(*it);
  }
  return path;
}

// Built by appending (g++ 12 at -O3 warns falsely about chains of std::string operator+).
std::string NodeJson(int rNode) {
  const int parent = rNode == 0 ? 0 : (rNode - 1) / kBranching;
  const std::string self = std::to_string(rNode);
  std::string json;
  json.append("{\"name\":\"N").append(self).append("\",\"transform\":{\"pos\":[").append(std::to_string(rNode % 7));
  json.append(",1,0],\"rot\":[0,").append(std::to_string(rNode * 10 % 360)).append(",0]},\"components\":[");
  json.append("{\"type\":\"BenchRoll\",\"length\":").append(self).append(".5,\"turns\":3,\"axis\":[0,0,1],");
  json.append("\"anchor\":{\"ref\":\"").append(PathOf(parent)).append("\"},");
  json.append("\"pins\":[{\"ref\":\"/\"},{\"ref\":\"").append(PathOf(rNode)).append("\"}]},");
  json.append("{\"type\":\"BenchTag\",\"label\":\"node\",\"tint\":\"#80FF40\",");
  json.append("\"roll\":{\"ref\":\"").append(PathOf(parent)).append("\",\"component\":\"BenchRoll\"}}]");
  std::string children;
  for (int child = rNode * kBranching + 1; child <= rNode * kBranching + kBranching && child < kNodes; ++child) {
    if (!children.empty()) children += ',';
    children += NodeJson(child);
  }
  if (!children.empty()) json.append(",\"children\":[").append(children).append("]");
  json += '}';
  return json;
}

// A throw-away asset folder with the template "Bench/Tree".
class BenchAssets {
 public:
  BenchAssets() : mBase(fs::temp_directory_path() / ("tailor_bench_assets_" + std::to_string(::getpid()))) {
    fs::create_directories(mBase / "assets" / "Bench");
    std::ofstream(mBase / "assets" / "Bench" / "Tree.json") << NodeJson(0);
  }
  ~BenchAssets() {
    std::error_code error;
    fs::remove_all(mBase, error);
  }
  BenchAssets(const BenchAssets&) = delete;
  BenchAssets& operator=(const BenchAssets&) = delete;
  fs::path Root() const { return mBase / "assets"; }

 private:
  fs::path mBase;
};

// Instantiate (clone + attach with creation hooks); every 64 copies are destroyed outside the timing.
void BM_InstantiateTemplate200(benchmark::State& rState) {
  RegisterBenchComponents();
  BenchAssets assets;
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
