// The store and the coin effect in a headless game UI (the shipped templates, a skin table of 13 or
// 120 skins): opening the store (building its page of sub-pages, cells and points), one frame while
// the strip glides and a random unlock highlights, and one frame while 20 coins fly. Each reports the
// allocations of its timed loop per iteration; the frames' goal is none (the first frame of an
// effect, which clones its coins and starts their tweens, is left out of the timed loop). Known
// costs of the engine, reported apart: showing and hiding an object (a highlight step moves the
// selection frame) and destroying a finished effect allocate inside the World.
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "alloc_counter.h"
#include "engine/assets/resources_store.h"
#include "engine/engine_components.h"
#include "engine/log.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/ui.h"
#include "engine/world.h"
#include "game_flow/game_data.h"
#include "game_flow/game_flow.h"
#include "game_flow/ui_manager.h"
#include "screens/money_reward_effect.h"
#include "screens/screens.h"
#include "screens/store_scroll_page.h"
#include "screens/view_store_panel.h"
#include "ui_framework/ov_controller.h"
#include "ui_framework/ov_resources_templates.h"

namespace {

namespace fs = std::filesystem;

// The shipped UI templates and the sprites they draw, with a skin table of rSkins skins, in a scratch
// asset folder.
fs::path AssetsWithSkins(int rSkins) {
  const fs::path folder = fs::temp_directory_path() / ("tailor-store-bench-" + std::to_string(::getpid()) + "-" + std::to_string(rSkins));
  fs::remove_all(folder);
  fs::create_directories(folder / "Data");
  for (const char* shipped : {"UIPrefabs", "Sprites"}) {
    fs::copy(fs::path(TAILOR_SOURCE_ASSETS) / shipped, folder / shipped, fs::copy_options::recursive);
  }
  std::ofstream table(folder / "Data" / "SkinData.json");
  table << R"({ "name": "SkinData", "components": [{ "type": "SkinData", "mSkinDatas": [)";
  for (int i = 0; i < rSkins; ++i) {
    table << (i > 0 ? ", " : "") << R"({"index": )" << i << R"(, "color": "#3B5B8C", "material": "Fabrics/Denim"})";
  }
  table << "] }] }";
  return folder;
}

// A World with the game's UI root, view controller and template store over rAssets.
struct StoreScene {
  eng::World world;
  eng::MemoryPrefsStore prefs;
  std::unique_ptr<eng::ResourcesStore> store;
  std::unique_ptr<OV_ResourcesTemplates> templates;
  eng::SceneObject* canvas = nullptr;
  fs::path assets;

  explicit StoreScene(int rSkins) : assets(AssetsWithSkins(rSkins)) {
    eng::Log::SetConsoleEnabled(false);
    eng::RegisterEngineComponents();
    RegisterUiFrameworkComponents();
    RegisterGameFlowComponents();
    RegisterScreens();
    GameData::Bind(&prefs);
    eng::SceneObject& root = world.CreateObject("UIRoot");
    canvas = &world.CreateObject("Canvas", &root);
    canvas->AddComponent<eng::UiCanvas>();
    store = std::make_unique<eng::ResourcesStore>(world, assets);
    templates = std::make_unique<OV_ResourcesTemplates>(*store);
    OV_SetTemplateStore(templates.get());
    UIManager::Init(*canvas, nullptr);
  }
  ~StoreScene() {
    UIManager::Reset();
    OV_SetTemplateStore(nullptr);
    GameData::Bind(nullptr);
    templates.reset();
    store.reset();
    fs::remove_all(assets);
  }

  void Frame() { world.RunFrame(eng::Time::kHeadlessFrame); }
  void Frames(int rCount) {
    for (int i = 0; i < rCount; ++i) Frame();
  }
  ViewStorePanel* OpenStore() {
    UIManager::Instance()->OpenViewAndCloseOther("StorePanel", true);
    return UIManager::Instance()->GetViewModule<ViewStorePanel>("StorePanel");
  }
  void CloseAll() {
    UIManager::Instance()->CloseAllView();
    Frame();
  }
};

void BM_StoreOpen(benchmark::State& rState) {
  StoreScene scene(static_cast<int>(rState.range(0)));
  // The templates and the table are loaded once per run of the game.
  if (scene.OpenStore() == nullptr) {
    rState.SkipWithError("the store panel did not open (its template or skin table failed to load)");
    return;
  }
  scene.CloseAll();
  long long allocations = 0;
  for (auto _ : rState) {
    const long long before = benchalloc::Allocations();
    ViewStorePanel* store = scene.OpenStore();
    allocations += benchalloc::Allocations() - before;
    benchmark::DoNotOptimize(store);
    rState.PauseTiming();
    scene.CloseAll();
    rState.ResumeTiming();
  }
  rState.counters["allocs_per_open"] = static_cast<double>(allocations) / static_cast<double>(rState.iterations());
}
BENCHMARK(BM_StoreOpen)->Arg(13)->Arg(120)->Unit(benchmark::kMicrosecond);

// Every frame the strip glides (its target swaps ends every half second) and a random unlock runs
// on the current sub-page; a finished one is followed by the next, on the next sub-page with locked
// skins, and the store is rebuilt when none is left.
void BM_StoreFrameGlideAndRandom(benchmark::State& rState) {
  StoreScene scene(static_cast<int>(rState.range(0)));
  scene.prefs.SetInt("PlayerMoney", 1 << 30);
  ViewStorePanel* store = scene.OpenStore();
  if (store == nullptr) {
    rState.SkipWithError("the store panel did not open (its template or skin table failed to load)");
    return;
  }
  StoreScrollPage* page = store->mCurrentPage.Get();
  scene.Frames(40);
  int frame = 0;
  long long allocations = 0;
  long long unlocks = 0;
  long long steps = 0;
  for (auto _ : rState) {
    if (!page->inRandom) {
      rState.PauseTiming();
      while (page->GetCurPageLockAmount() == 0 && page->perIndex + 1 < page->maxPerIndex) ++page->perIndex;
      if (page->GetCurPageLockAmount() == 0) {
        scene.prefs.DeleteAll();
        scene.CloseAll();
        page = scene.OpenStore()->mCurrentPage.Get();
        scene.Frames(40);
      }
      page->OnRandomBtnClick(150);
      ++unlocks;
      scene.Frame();  // the frame the highlight starts in
      rState.ResumeTiming();
    }
    page->targetPos = (frame++ / 30) % 2 == 0 ? 1.0f : 0.0f;
    const int stepsBefore = page->RandomSteps();
    const long long before = benchalloc::Allocations();
    scene.Frame();
    allocations += benchalloc::Allocations() - before;
    steps += page->RandomSteps() - stepsBefore;
  }
  rState.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(rState.iterations());
  rState.counters["allocs_per_step"] = static_cast<double>(allocations) / static_cast<double>(std::max(steps, 1LL));
  rState.counters["unlocks"] = static_cast<double>(unlocks);
}
BENCHMARK(BM_StoreFrameGlideAndRandom)->Arg(13)->Arg(120)->Unit(benchmark::kMicrosecond);

// One frame of a flight of 20 coins; a new effect starts (untimed, with its first frame) when the
// last one landed. The landing frame, which also destroys the effect's 41 objects, is counted apart.
void BM_CoinsFlying(benchmark::State& rState) {
  StoreScene scene(13);
  int landed = 0;
  bool flying = false;
  long long allocations = 0;
  long long landingAllocations = 0;
  long long flightFrames = 0;
  for (auto _ : rState) {
    if (!flying) {
      rState.PauseTiming();
      MoneyRewardEffect* effect = MoneyEffectFactory::GetCoinRewardEffect(*scene.canvas);
      if (effect == nullptr) {
        rState.SkipWithError("the coin effect's template did not load");
        return;
      }
      flying = true;
      effect->Init({540.0f, 300.0f, 0.0f}, {80.0f, 900.0f, 0.0f}, 20, 200.0f, [&] {
        ++landed;
        flying = false;
      });
      scene.Frame();
      rState.ResumeTiming();
    }
    const long long before = benchalloc::Allocations();
    scene.Frame();
    const long long made = benchalloc::Allocations() - before;
    if (flying) {
      allocations += made;
      ++flightFrames;
    } else {
      landingAllocations += made;
    }
  }
  rState.counters["allocs_per_flight_frame"] = static_cast<double>(allocations) / static_cast<double>(std::max(flightFrames, 1LL));
  rState.counters["allocs_per_landing"] = static_cast<double>(landingAllocations) / static_cast<double>(std::max(landed, 1));
  rState.counters["flights"] = static_cast<double>(landed);
}
BENCHMARK(BM_CoinsFlying)->Unit(benchmark::kMicrosecond);


}  // namespace
