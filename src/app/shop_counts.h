// The shop's count line of the trace: each time the player is back in the shop (and once as the game
// starts there), `shop {...}` says which save is playing and what the game holds alive at that
// moment, so a long run (the soak script, the tests) can check that a thousand returns leave the same
// World behind as the first:
//   level, coins      the saved level counter and coins as the shop reads them;
//   objects, components, tweens, tween_records, sequences
//                     read from the World (eng::CountLive);
//   resources, parsed the resources store's cached assets and the documents it has parsed so far;
//   rss_kb            the process's resident memory (VmRSS), left out where the system does not say.
// The event goes out at the end of the frame in which the shop scene finished loading, when the
// level before it is gone and nothing of the next day has started. It is only counted when something
// listens to the trace (a walk over every live object, a few times a level).
#pragma once

#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

namespace eng {
class ResourcesStore;
class World;
}  // namespace eng

namespace app {

// The scene whose load is a return to the shop.
inline constexpr const char* kShopSceneName = "HomeScene";

// The process's resident memory in KiB, from /proc/self/status; nothing where it cannot be read.
std::optional<long> ResidentKilobytes();

// The fields of one `shop` event, counted now. rResources may be nullptr (no store: 0 and 0).
nlohmann::json ShopCounts(const eng::World& rWorld, const eng::ResourcesStore* rResources, int rLevel, int rCoins);

// Adds the World's scene-loaded listener that emits `shop` after every load of kShopSceneName; the
// store is held weakly, so a run that has let it go reports 0 resources instead of reading freed memory.
void ReportShopCounts(eng::World& rWorld, std::weak_ptr<const eng::ResourcesStore> rResources);

}  // namespace app
