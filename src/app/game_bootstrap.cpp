#include "app/game_bootstrap.h"

#include "app/autoplay.h"
#include "app/component_types.h"
#include "app/shop_counts.h"

#include <memory>
#include <string>

#include "engine/assets/resources_store.h"
#include "engine/log.h"
#include "engine/world.h"
#include "game_flow/game_data.h"
#include "game_flow/game_manager.h"
#include "game_flow/game_services.h"
#include "game_flow/ui_manager.h"
#include "ui_framework/ov_controller.h"

namespace app {
namespace {

static_assert(kMaxStartLevel == GameData::kMaxLevelCounter, "--start-level is bound by the game's level counter");

constexpr double kBareRunSecondsInShop = 2.0;
// A start-up that has not reached the shop after this many frames (a broken scene document, say)
// ends the bare run with a failure instead of running forever.
constexpr int64_t kBareRunFrameLimit = 600;

// Ends a bare headless run: 2 s after the shop is up, or with a failure when it never comes. It only
// reads the clock, once a frame.
class BareRunWatch final : public eng::WorldSystem {
 public:
  BareRunWatch(eng::World& rWorld, RunControl& rControl) : WorldSystem(rWorld), mControl(rControl) {}
  eng::FrameStageMask Stages() const override { return eng::StageBit(eng::EFrameStage::LateFrame); }
  void RunStage(eng::EFrameStage, float) override {
    const eng::Time& time = GetWorld().GetTime();
    if (shopSince >= 0.0) {
      if (time.time - shopSince >= kBareRunSecondsInShop) mControl.RequestQuit(0);
    } else if (time.frameCount >= kBareRunFrameLimit) {
      eng::Log::Error("the shop scene did not load within " + std::to_string(kBareRunFrameLimit) +
                      " frames of start-up (see the errors above)");
      mControl.RequestQuit(1);
    }
  }

  double shopSince = -1.0;

 private:
  RunControl& mControl;
};

// When the shop scene first loaded, for --exit-after-first-frame. The load happens at the end of a
// frame whose picture still lacks what the shop's objects set up in their first frame (the level
// bar's dots, for one), so the shop is shown, ready, by the first frame run after that one.
class ShopFirstFrame final : public eng::WorldSystem {
 public:
  explicit ShopFirstFrame(eng::World& rWorld) : WorldSystem(rWorld) {}
  bool Shown() const { return mLoadedAt >= 0 && GetWorld().GetTime().frameCount > mLoadedAt; }
  void OnSceneLoaded(const std::string& rScene) {
    if (rScene == "HomeScene" && mLoadedAt < 0) mLoadedAt = GetWorld().GetTime().frameCount;
  }

 private:
  int64_t mLoadedAt = -1;
};

std::string OpenPanels() {
  std::string names;
  if (OV_Controller* controller = UIManager::IsInit() ? UIManager::Instance() : nullptr) {
    for (OV_AbstractView* view : controller->ViewPool()) {
      if (!view->isOpen) continue;
      names += (names.empty() ? "" : ", ") + view->VIEWTABLE;
    }
  }
  return names.empty() ? "none" : names;
}

bool Build(GameContext& rContext) {
  eng::World& world = rContext.world;
  if (world.Prefs() == nullptr) {
    eng::Log::Error("the game needs a preferences store");
    return false;
  }
  RegisterComponentTypes();
  std::shared_ptr<GameServices> services =
      GameServices::Create(world, rContext.assets, *world.Prefs(), rContext.options.dataDir);
  if (!services) return false;
  rContext.services.Keep(services);
  GameManager::SetStartLevelOverride(rContext.options.startLevel);
  if (!services->Boot()) return false;
  // What the player's save holds each time the shop opens: the one line that shows a run (a page in
  // a browser above all, which has no summary at its end) which progress it is playing.
  world.AddSceneLoadedListener([](const std::string& rScene) {
    if (rScene == kShopSceneName) {
      eng::Log::Info("shop: day " + std::to_string(GameData::CurGameLevel() + 1) + ", coins " +
                     std::to_string(GameData::PlayerMoney()));
    }
  });

  // The counts a long run compares at every return to the shop (the store is the services' own).
  ReportShopCounts(world, std::shared_ptr<const eng::ResourcesStore>(services, &services->Resources()));

  if (rContext.options.exitAfterFirstFrame) {
    ShopFirstFrame& first = world.Systems().Ensure<ShopFirstFrame>();
    world.AddSceneLoadedListener([&first](const std::string& rScene) { first.OnSceneLoaded(rScene); });
  }

  if (rContext.options.headless && !rContext.options.script && !rContext.options.autoplay) {
    // A bare headless run: quit a little while after the shop scene is up (a window stays until closed).
    BareRunWatch& watch = world.Systems().Ensure<BareRunWatch>(rContext.control);
    world.AddSceneLoadedListener([&watch, &world](const std::string& rScene) {
      if (rScene == kShopSceneName && watch.shopSince < 0.0) watch.shopSince = world.GetTime().time;
    });
  }
  return true;
}

bool StartAutoplay(GameContext& rContext) {
  rContext.world.Systems().Ensure<AutoPlayer>(rContext.driver, rContext.control, rContext.out, rContext.options.levels);
  return true;
}

bool FirstScreenShown(GameContext& rContext) {
  const ShopFirstFrame* first = rContext.world.Systems().Get<ShopFirstFrame>();
  return first != nullptr && first->Shown();
}

void Finish(GameContext& rContext) {
  eng::World& world = rContext.world;
  const GameManager* manager = GameManager::Instance();
  rContext.out << "scene " << world.ActiveSceneName() << ", status "
               << GameStatusName(manager != nullptr ? manager->CurStatus() : EGameStatus::None) << ", day "
               << GameData::CurGameLevel() + 1 << ", coins " << GameData::PlayerMoney() << ", open panels: "
               << OpenPanels() << ", after " << world.GetTime().frameCount << " frames (" << world.GetTime().time
               << " s)\n";
  GameManager::SetStartLevelOverride(std::nullopt);
}

}  // namespace

GameBootstrap MakeGameBootstrap() {
  GameBootstrap bootstrap;
  bootstrap.needsAssets = true;
  bootstrap.build = &Build;
  bootstrap.startAutoplay = &StartAutoplay;
  bootstrap.finish = &Finish;
  bootstrap.firstScreenShown = &FirstScreenShown;
  return bootstrap;
}

}  // namespace app
