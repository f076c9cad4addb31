#include "app/autoplay_plan.h"

#include <algorithm>

#include "cloth_gameplay/cloth_layering.h"

namespace app {

std::vector<int> RollsToTakeBack(int rRollCount, const RollLists& rLists, std::span<const int> rOpen) {
  // Decided in opening order: whether a roll may stay depends only on the rolls opened before it.
  std::vector<bool> stays(static_cast<size_t>(std::max(rRollCount, 0)), false);
  const auto position = [&rOpen](int rRoll) -> std::optional<size_t> {
    const auto at = std::find(rOpen.begin(), rOpen.end(), rRoll);
    if (at == rOpen.end()) return std::nullopt;
    return static_cast<size_t>(at - rOpen.begin());
  };
  for (size_t p = 0; p < rOpen.size(); ++p) {
    const int roll = rOpen[p];
    if (roll < 0 || roll >= rRollCount) continue;
    bool ok = true;
    for (int other = 0; other < rRollCount && ok; ++other) {
      if (other == roll) continue;
      const std::optional<size_t> at = position(other);
      // A roll under it must lie there already and stay; one above it must not have come first.
      if (rLists(other, roll)) ok = at && *at < p && stays[static_cast<size_t>(other)];
      if (ok && rLists(roll, other)) ok = !at || *at > p;
    }
    stays[static_cast<size_t>(roll)] = ok;
  }
  std::vector<int> back;
  for (size_t p = rOpen.size(); p-- > 0;) {
    const int roll = rOpen[p];
    if (roll >= 0 && roll < rRollCount && !stays[static_cast<size_t>(roll)]) back.push_back(roll);
  }
  return back;
}

std::optional<PlannedPress> NextPress(int rRollCount, const RollLists& rLists, std::span<const int> rOpen, int rClothAmount,
                                      std::string& rWhy) {
  rWhy.clear();
  if (rClothAmount > rRollCount) {
    rWhy = "it asks for " + std::to_string(rClothAmount) + " spread rolls and has " + std::to_string(rRollCount);
    return std::nullopt;
  }
  const std::vector<int> back = RollsToTakeBack(rRollCount, rLists, rOpen);
  if (!back.empty()) {
    // The first to come off is the last opened of them; the game's rule is asked too, so a plan the
    // rule would refuse is never tapped.
    const auto at = static_cast<size_t>(std::find(rOpen.begin(), rOpen.end(), back.front()) - rOpen.begin());
    if (MayRollBack(rOpen, at, rLists)) return PlannedPress{back.front(), true};
    rWhy = "the open roll " + std::to_string(back.front()) + " must come back off and the layering rule does not allow it";
    return std::nullopt;
  }
  const auto isOpen = [&rOpen](int rRoll) { return std::find(rOpen.begin(), rOpen.end(), rRoll) != rOpen.end(); };
  for (int roll = 0; roll < rRollCount; ++roll) {
    if (isOpen(roll)) continue;
    bool ready = true;
    for (int other = 0; other < rRollCount && ready; ++other) {
      if (other != roll && rLists(other, roll) && !isOpen(other)) ready = false;
    }
    if (ready) return PlannedPress{roll, false};
  }
  // Enough lie open in order and nothing is left to spread, but the finish is tested only when a
  // spread settles, not after a roll-back: the last one off and on again makes the test.
  if (!rOpen.empty() && static_cast<int>(rOpen.size()) >= rClothAmount) return PlannedPress{rOpen.back(), true};
  rWhy = "no closed roll has every roll under it open: the layering loops";
  return std::nullopt;
}

}  // namespace app
