// The shop scene with the whole game around it (shipped assets, panels, 3D shop): one frame while the
// client idles at the counter with its wish shown, and one whole client change (departure and the
// next arrival, 3.2 s of frames) including the client and bubble templates being instantiated.
// allocs_per_frame of the idle shop should read 0.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "alloc_counter.h"
#include "app/component_types.h"
#include "engine/log.h"
#include "engine/prefs/prefs_store.h"
#include "engine/world.h"
#include "game_flow/game_data.h"
#include "game_flow/game_services.h"
#include "game_flow/home_manager.h"

namespace {

constexpr float kFrame = eng::Time::kHeadlessFrame;

struct Shop {
  eng::World world;
  eng::MemoryPrefsStore prefs;
  std::unique_ptr<GameServices> services;

  bool Start() {
    eng::Log::SetConsoleEnabled(false);
    app::RegisterComponentTypes();
    services = GameServices::Create(world, TAILOR_ASSETS_DIR, prefs, std::filesystem::temp_directory_path());
    if (services == nullptr || !services->Boot()) return false;
    for (int i = 0; i < 600 && HomeManager::Instance() == nullptr; ++i) world.RunFrame(kFrame);
    // The arrival and its bubble, then a little idling.
    for (int i = 0; i < 150; ++i) world.RunFrame(kFrame);
    return HomeManager::Instance() != nullptr && HomeManager::Instance()->CurClient() != nullptr;
  }
  ~Shop() { services.reset(); }
};

void BM_ShopIdleFrame(benchmark::State& rState) {
  Shop shop;
  if (!shop.Start()) {
    rState.SkipWithError("the shop did not start");
    return;
  }
  const long long before = benchalloc::Allocations();
  for (auto _ : rState) shop.world.RunFrame(kFrame);
  rState.counters["allocs_per_frame"] =
      static_cast<double>(benchalloc::Allocations() - before) / static_cast<double>(rState.iterations());
}
BENCHMARK(BM_ShopIdleFrame);

void BM_ShopClientChange(benchmark::State& rState) {
  Shop shop;
  if (!shop.Start()) {
    rState.SkipWithError("the shop did not start");
    return;
  }
  constexpr int kFrames = 192;  // 1.6 s of departure and 1.6 s of arrival
  for (auto _ : rState) {
    GameData::SetCurGameLevel(GameData::CurGameLevel() + 1);
    HomeManager::Instance()->CallNextClient();
    for (int i = 0; i < kFrames; ++i) shop.world.RunFrame(kFrame);
  }
  rState.counters["frames"] = kFrames;
}
BENCHMARK(BM_ShopClientChange)->Unit(benchmark::kMillisecond);

}  // namespace
