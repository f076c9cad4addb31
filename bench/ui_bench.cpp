// UI: hit-testing a canvas of 500 widgets, laying out a grid of 120 cells, and a whole UI frame.
// Once laid out, none of them may allocate: the global operator new below counts every allocation of
// this binary, and each benchmark reports the allocations of its timed loop per iteration.
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "alloc_counter.h"
#include "engine/ui/ui.h"
#include "engine/world.h"


namespace {

eng::UiRect& AddRect(eng::SceneObject& rObject, glm::vec2 rAnchor, glm::vec2 rPos, glm::vec2 rSize) {
  auto& rect = rObject.AddComponent<eng::UiRect>();
  rect.SetAnchors(rAnchor, rAnchor);
  rect.SetSize(rSize);
  rect.SetAnchoredPosition(rPos);
  return rect;
}

// 50 panels in a 5 x 10 grid over the 1080 x 1920 canvas, each a button with an image and nine
// children (an image, a text, a button with its own label...): 500 widgets, 3 levels deep.
struct UiScene {
  eng::World world;
  eng::UiCanvas* canvas = nullptr;

  UiScene() {
    eng::SceneObject& holder = world.CreateObject("UI");
    eng::SceneObject& canvasObject = world.CreateObject("Canvas", &holder);
    canvas = &canvasObject.AddComponent<eng::UiCanvas>();
    for (int panel = 0; panel < 50; ++panel) {
      eng::SceneObject& panelObject = world.CreateObject("Panel" + std::to_string(panel), &canvasObject);
      const glm::vec2 cell(static_cast<float>(panel % 5) * 216.0f + 8.0f, static_cast<float>(panel / 5) * 192.0f + 8.0f);
      AddRect(panelObject, {0, 0}, cell + glm::vec2(100, 88), {200, 176});
      panelObject.AddComponent<eng::UiImage>();
      panelObject.AddComponent<eng::UiButton>();
      for (int item = 0; item < 9; ++item) {
        eng::SceneObject& child = world.CreateObject("Item" + std::to_string(item), &panelObject);
        AddRect(child, {0, 0}, {static_cast<float>(item % 3) * 66.0f + 33.0f, static_cast<float>(item / 3) * 58.0f + 29.0f}, {60, 52});
        if (item % 3 == 0) {
          child.AddComponent<eng::UiText>().SetText("x");
        } else {
          child.AddComponent<eng::UiImage>().SetRaycastTarget(item % 3 == 1);
        }
        if (item == 4) child.AddComponent<eng::UiButton>();
      }
    }
    world.RunFrame(eng::Time::kHeadlessFrame);
  }
};

void BM_UiHitTest500Widgets(benchmark::State& rState) {
  const long long beforeSetup = benchalloc::Allocations();
  UiScene scene;
  // Building the canvas allocates plenty: proof that the counter counts.
  rState.counters["setup_allocs"] = static_cast<double>(benchalloc::Allocations() - beforeSetup);
  eng::UiPointerSystem& system = *eng::UiPointerSystem::Of(scene.world);
  std::vector<glm::vec2> points;
  for (int i = 0; i < 64; ++i) points.push_back({static_cast<float>((i * 37) % 540), static_cast<float>((i * 53) % 960)});
  int hits = 0;
  size_t next = 0;
  const long long before = benchalloc::Allocations();
  for (auto _ : rState) {
    eng::SceneObject* hit = system.HitTest(points[next]);
    hits += hit != nullptr ? 1 : 0;
    next = (next + 1) % points.size();
    benchmark::DoNotOptimize(hit);
  }
  const double iterations = static_cast<double>(rState.iterations());
  rState.counters["allocs_per_iter"] = static_cast<double>(benchalloc::Allocations() - before) / iterations;
  rState.counters["hit_share"] = static_cast<double>(hits) / iterations;
}
BENCHMARK(BM_UiHitTest500Widgets);

// A frame of the UI world with nothing pressed: the canvas refresh of all 500 rects, every frame.
void BM_UiFrame500Widgets(benchmark::State& rState) {
  UiScene scene;
  const long long before = benchalloc::Allocations();
  for (auto _ : rState) scene.world.RunFrame(eng::Time::kHeadlessFrame);
  rState.counters["allocs_per_iter"] = static_cast<double>(benchalloc::Allocations() - before) / static_cast<double>(rState.iterations());
}
BENCHMARK(BM_UiFrame500Widgets);

void BM_UiGridLayout120Cells(benchmark::State& rState) {
  eng::World world;
  eng::SceneObject& holder = world.CreateObject("UI");
  eng::SceneObject& canvasObject = world.CreateObject("Canvas", &holder);
  canvasObject.AddComponent<eng::UiCanvas>();
  eng::SceneObject& gridObject = world.CreateObject("Grid", &canvasObject);
  AddRect(gridObject, {0.5f, 0.5f}, {0, 0}, {1000, 1800});
  auto& grid = gridObject.AddComponent<eng::UiGridLayout>();
  grid.SetCellSize({90, 90});
  grid.SetSpacing({10, 10});
  grid.SetColumns(10);
  for (int i = 0; i < 120; ++i) {
    eng::SceneObject& cell = world.CreateObject("Cell", &gridObject);
    AddRect(cell, {0.5f, 0.5f}, {0, 0}, {10, 10});
    cell.AddComponent<eng::UiImage>();
  }
  world.RunFrame(eng::Time::kHeadlessFrame);
  // Alternate the spacing so every pass really moves every cell.
  float spacing = 10.0f;
  const long long before = benchalloc::Allocations();
  for (auto _ : rState) {
    spacing = spacing == 10.0f ? 12.0f : 10.0f;
    grid.SetSpacing({spacing, spacing});  // lays the grid out
  }
  rState.counters["allocs_per_iter"] = static_cast<double>(benchalloc::Allocations() - before) / static_cast<double>(rState.iterations());
}
BENCHMARK(BM_UiGridLayout120Cells);

}  // namespace
