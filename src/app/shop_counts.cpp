/*
 * Gathers the World's live counts, the store's counts and the process's memory into one JSON
 * object, and emits it from a scene-loaded listener. The listener first checks the scene name and
 * whether anyone listens, so other loads skip the counting.
 */
#include "app/shop_counts.h"

#include <fstream>
#include <string>

#include "engine/assets/resources_store.h"
#include "engine/live_counts.h"
#include "engine/trace.h"
#include "engine/world.h"
#include "game_flow/game_data.h"

namespace app {

std::optional<long> ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // "VmRSS:	   12345 kB"
    if (line.rfind("VmRSS:", 0) != 0) continue;
    try {
      // The six characters of the label are cut off; stol then skips the blanks and stops at "
      // kB", giving 12345 for the line above. It throws when no number follows or it does not fit
      // a long.
      return std::stol(line.substr(6));
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

nlohmann::json ShopCounts(const eng::World& rWorld, const eng::ResourcesStore* rResources, int rLevel, int rCoins) {
  const eng::LiveCounts live = eng::CountLive(rWorld);
  nlohmann::json fields = {{"level", rLevel},
                           {"coins", rCoins},
                           {"objects", live.objects},
                           {"components", live.components},
                           {"tweens", live.tweens},
                           {"tween_records", live.tweenRecords},
                           {"sequences", live.sequences},
                           {"resources", rResources != nullptr ? rResources->LoadedCount() : 0},
                           {"parsed", rResources != nullptr ? rResources->ParsedCount() : 0}};
  // The key is left out rather than set to 0, so an unknown size cannot pass for a measured one.
  if (const std::optional<long> rss = ResidentKilobytes()) fields["rss_kb"] = *rss;
  return fields;
}

void ReportShopCounts(eng::World& rWorld, std::weak_ptr<const eng::ResourcesStore> rResources) {
  rWorld.AddSceneLoadedListener([&rWorld, resources = std::move(rResources)](const std::string& rScene) {
    if (rScene != kShopSceneName || !eng::Trace::HasListeners()) return;
    // Locking keeps the store alive until the event has been emitted.
    const std::shared_ptr<const eng::ResourcesStore> store = resources.lock();
    eng::Trace::Emit("shop", ShopCounts(rWorld, store.get(), GameData::CurGameLevel(), GameData::PlayerMoney()));
  });
}

}  // namespace app
