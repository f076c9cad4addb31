// The built-in player's plan, played out against the game's own layering rule: from a table of
// layerings and opening orders (pieces out of order in every way the rule knows), each planned
// roll-back is one the rule allows, the level ends finished (enough open, in layering order, the last
// press a spread, as the game tests it), and, when every piece is needed, it takes the fewest presses
// a person could make.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/autoplay_plan.h"
#include "cloth_gameplay/cloth_layering.h"

namespace apptest {
namespace {

struct PlanCase {
  const char* name;
  int rolls;
  std::vector<std::pair<int, int>> above;  // (a, b): roll b lies above roll a (a lists b)
  std::vector<int> open;                   // opened before the player takes over, in that order
  int amount;
  std::vector<int> takenBack;  // the roll-backs, in order
  std::optional<int> presses;  // all presses to the finish, the roll-backs and the spreads, when known
};

void PrintTo(const PlanCase& rCase, std::ostream* rOut) { *rOut << rCase.name; }

// A case's name as a test name: its words run together.
template <class TCase>
std::string CaseName(const ::testing::TestParamInfo<TCase>& rInfo) {
  std::string name;
  bool upper = true;
  for (const char c : std::string(rInfo.param.name)) {
    if (!std::isalnum(static_cast<unsigned char>(c))) {
      upper = true;
      continue;
    }
    name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    upper = false;
  }
  return name;
}

class Plan : public ::testing::TestWithParam<PlanCase> {};

TEST_P(Plan, EveryRollBackIsAllowedAndTheLevelFinishes) {
  const PlanCase& c = GetParam();
  const std::set<std::pair<int, int>> above(c.above.begin(), c.above.end());
  const app::RollLists lists = [&above](int rA, int rB) { return above.count({rA, rB}) > 0; };
  std::vector<int> open = c.open;
  std::vector<int> back;
  int presses = 0;
  bool finished = false;
  while (!finished && presses < 50) {
    std::string why;
    const std::optional<app::PlannedPress> next = app::NextPress(c.rolls, lists, open, c.amount, why);
    ASSERT_TRUE(next.has_value()) << why;
    ++presses;
    const auto at = std::find(open.begin(), open.end(), next->roll);
    if (next->rollBack) {
      ASSERT_NE(at, open.end()) << "roll " << next->roll << " is not open";
      ASSERT_TRUE(MayRollBack(std::span<const int>(open), static_cast<size_t>(at - open.begin()), lists)) << "roll " << next->roll;
      back.push_back(next->roll);
      open.erase(at);
      continue;
    }
    ASSERT_EQ(at, open.end()) << "roll " << next->roll << " is open already";
    open.push_back(next->roll);
    // The game's finish test, made as the spread settles.
    finished = static_cast<int>(open.size()) >= c.amount && InLayeringOrder(std::span<const int>(open), lists);
  }
  EXPECT_TRUE(finished);
  EXPECT_EQ(back, c.takenBack);
  if (c.presses) {
    EXPECT_EQ(presses, *c.presses);
  }
}

// Rolls are numbered bottom first where it matters.
INSTANTIATE_TEST_SUITE_P(
    App, Plan,
    ::testing::Values(
        PlanCase{"from nothing, lowest first", 3, {{0, 1}, {1, 2}}, {}, 3, {}, 3},
        PlanCase{"pieces side by side, any order stays", 3, {}, {2, 0}, 3, {}, 1},
        // The upper one went on first: it must come off, and the lower one, opened after it and
        // overlapping it, must come off before it.
        PlanCase{"two overlapping, upper first", 2, {{0, 1}}, {1, 0}, 2, {0, 1}, 4},
        PlanCase{"a stack of three opened top down", 3, {{0, 1}, {0, 2}, {1, 2}}, {2, 1, 0}, 3, {0, 1, 2}, 6},
        // A right start stays; only what lies over a closed piece comes off.
        PlanCase{"a right start and three too early", 6, {{0, 1}, {0, 2}, {1, 2}, {2, 3}, {2, 5}, {1, 4}}, {0, 5, 3, 4}, 6,
                 {4, 3, 5}, 8},
        // The collar (3) lies on the placket (2) and was opened before it: the placket comes off first.
        PlanCase{"an overlapping pair among four too early", 6, {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {1, 2}, {1, 3}, {1, 4}, {2, 3}},
                 {5, 3, 2, 4}, 6, {4, 2, 3, 5}, 10},
        // Enough are open and in order, but the finish is tested only as a spread settles: one comes
        // off and goes on again.
        PlanCase{"enough open after a roll-back, nothing left to spread", 2, {}, {0, 1}, 2, {1}, 2},
        // With fewer needed than there are, the plan still spreads every lower piece before what lies
        // on it (here leaving 0 closed and spreading 2 would have finished in one press).
        PlanCase{"fewer needed than there are", 4, {{0, 1}, {2, 3}}, {1}, 2, {1}, std::nullopt}),
    CaseName<PlanCase>);

struct StuckCase {
  const char* name;
  int rolls;
  std::vector<std::pair<int, int>> above;
  std::vector<int> open;
  int amount;
  const char* why;
};

void PrintTo(const StuckCase& rCase, std::ostream* rOut) { *rOut << rCase.name; }

class PlanStuck : public ::testing::TestWithParam<StuckCase> {};

TEST_P(PlanStuck, SaysWhyNoPressLeadsOn) {
  const StuckCase& c = GetParam();
  const std::set<std::pair<int, int>> above(c.above.begin(), c.above.end());
  std::string why;
  EXPECT_FALSE(app::NextPress(c.rolls, [&above](int rA, int rB) { return above.count({rA, rB}) > 0; }, c.open, c.amount, why));
  EXPECT_EQ(why, c.why);
}

INSTANTIATE_TEST_SUITE_P(App, PlanStuck,
                         ::testing::Values(StuckCase{"a loop in the layering", 2, {{0, 1}, {1, 0}}, {}, 2,
                                                     "no closed roll has every roll under it open: the layering loops"},
                                           StuckCase{"more asked than there are", 2, {}, {}, 3, "it asks for 3 spread rolls and has 2"}),
                         CaseName<StuckCase>);

}  // namespace
}  // namespace apptest
