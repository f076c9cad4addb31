// The built-in player's plan for a level: from the rolls open now (in the order they were opened) to
// a finished level, under the game's own layering rule (cloth_gameplay/cloth_layering.h).
// Rolls are numbered 0 .. count - 1 in the scene's order; rLists(a, b) says whether roll a lists roll b
// among the rolls above it.
//   An open roll may stay only if every roll under it is open, may stay and was opened before it, and
//   no roll above it was opened before it; every other open roll has to come back off, and does, the
//   last opened first (the rule always allows that order: nothing that stays was opened after one
//   that goes and overlaps it). Then the closed rolls are spread, each once every roll under it is
//   open, the first such in the scene's order (the game tests the finish when each spread settles).
// When every level piece is needed (clothAmount = roll count, as in every shipped level) that is the
// fewest presses there are: a roll that cannot stay costs one roll-back and one spread whatever the
// order, one that can costs nothing. With fewer needed it still finishes, not always in the fewest
// (a piece over a lower one that is never opened could have stayed). Pure functions; the player asks again after every press, so a tap that went astray is
// planned around.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace app {

using RollLists = std::function<bool(int, int)>;

struct PlannedPress {
  int roll = -1;
  bool rollBack = false;  // true: take the open roll back off; false: spread the closed roll

  bool operator==(const PlannedPress&) const = default;
};

// The open rolls that cannot stay, in the order they must come back off (the last opened first).
std::vector<int> RollsToTakeBack(int rRollCount, const RollLists& rLists, std::span<const int> rOpen);

// The next press, or nothing with rWhy saying why no press leads on (a loop in the layering, or
// fewer rolls than rClothAmount).
std::optional<PlannedPress> NextPress(int rRollCount, const RollLists& rLists, std::span<const int> rOpen, int rClothAmount,
                                      std::string& rWhy);

}  // namespace app
