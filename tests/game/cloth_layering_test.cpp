// The layering rule and the finish test as tables of opening orders over a few rolls, and the same
// tables played through the play controller with real rolls, presses and the level table.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "cloth_fixture.h"
#include "cloth_gameplay/cloth_layering.h"

namespace gametest {
namespace {

// Rolls are letters; kAbove["A"] holds the rolls that lie above A (its HigherClothes).
using Above = std::map<char, std::set<char>>;

struct OrderCase {
  const char* name;
  Above above;
  std::string opened;       // in opening order
  std::string mayRollBack;  // the open rolls the rule lets come back off
  bool inOrder;             // the finish test's layering half
};

void PrintTo(const OrderCase& rCase, std::ostream* rOut) { *rOut << rCase.name; }

const Above kBOverA = {{'A', {'B'}}};           // B lies on A
const Above kStack = {{'A', {'B', 'C'}}, {'B', {'C'}}};  // C on B on A
const Above kApart = {};                         // nothing overlaps

class LayeringRule : public ::testing::TestWithParam<OrderCase> {};

TEST_P(LayeringRule, SaysWhichRollsMayComeBackOffAndWhetherTheOrderFinishes) {
  const OrderCase& c = GetParam();
  const auto lists = [&c](char rRoll, char rOther) {
    const auto found = c.above.find(rRoll);
    return found != c.above.end() && found->second.count(rOther) > 0;
  };
  const std::vector<char> opened(c.opened.begin(), c.opened.end());
  std::string allowed;
  for (size_t i = 0; i < opened.size(); ++i) {
    if (MayRollBack(std::span<const char>(opened), i, lists)) allowed += opened[i];
  }
  EXPECT_EQ(allowed, c.mayRollBack);
  EXPECT_EQ(InLayeringOrder(std::span<const char>(opened), lists), c.inOrder);
}

INSTANTIATE_TEST_SUITE_P(
    Game, LayeringRule,
    ::testing::Values(OrderCase{"A then B: B comes off first", kBOverA, "AB", "B", true},
                      // Opened B, A: B cannot come off (A, opened later, lists B), A can, no finish.
                      OrderCase{"B then A: only A comes off, no finish", kBOverA, "BA", "A", false},
                      OrderCase{"A alone", kBOverA, "A", "A", true},
                      OrderCase{"B alone", kBOverA, "B", "B", true},
                      OrderCase{"apart: any comes off in any order", kApart, "ABC", "ABC", true},
                      OrderCase{"stack built bottom up", kStack, "ABC", "C", true},
                      OrderCase{"stack with the top first", kStack, "CAB", "B", false},
                      OrderCase{"stack, middle missing", kStack, "AC", "C", true},
                      OrderCase{"stack, top under the middle", kStack, "ACB", "B", false},
                      OrderCase{"nothing open", kStack, "", "", true}));

// --- the same rule through the controller ---

class LayeringInPlay : public ClothPlayTest {};

TEST_F(LayeringInPlay, OpenedInTheWrongOrderTheLowerPieceMustComeBackFirstAndTheNextSpreadFinishes) {
  BuildRig(0);  // clothAmount 2
  ClothRoll& lower = AddFar("Lower");
  ClothRoll& upper = AddNear("Upper");
  lower.HigherClothes = {&upper};
  Frame();
  PressAndSettle(upper);
  PressAndSettle(lower);  // B then A: both open, no finish
  EXPECT_EQ(controller->AlreadySpreadClothes().size(), 2u);
  EXPECT_FALSE(controller->FinishStarted());
  PressNothing();
  Press(upper);  // blocked: the lower piece, opened later, lists it
  Frame();
  EXPECT_TRUE(upper.isOpen);
  EXPECT_EQ(controller->CurState(), EPlayState::Normal);
  PressAndSettle(lower);  // the lower piece may come off
  EXPECT_FALSE(lower.isOpen);
  ASSERT_EQ(controller->AlreadySpreadClothes().size(), 1u);
  // Rolling back never finishes by itself, even though what is left is in order.
  EXPECT_FALSE(controller->FinishStarted());
  PressAndSettle(upper);
  EXPECT_TRUE(controller->AlreadySpreadClothes().empty());
  PressAndSettle(lower);
  Press(upper);
  ASSERT_TRUE(RunUntilState(EPlayState::None));
  EXPECT_TRUE(controller->FinishStarted());
}

TEST_F(LayeringInPlay, MorePiecesThanTheLevelAsksForStillFinishAsSoonAsTheTestPasses) {
  BuildRig(0);  // clothAmount 2
  ClothRoll& lower = AddFar("Lower");
  ClothRoll& upper = AddNear("Upper");
  ClothRoll& sleeve = AddLeft("Sleeve");
  ClothRoll& other = AddRight("Other");
  lower.HigherClothes = {&upper};
  Frame();
  PressAndSettle(upper);
  PressAndSettle(lower);   // upper, lower: out of order
  PressAndSettle(sleeve);  // three open, still out of order
  EXPECT_FALSE(controller->FinishStarted());
  PressAndSettle(lower);   // comes back off (the sleeve, opened later, does not overlap it)
  EXPECT_FALSE(controller->FinishStarted());  // a roll-back makes no test
  Press(other);            // upper, sleeve, other: three in order
  ASSERT_TRUE(RunUntilState(EPlayState::None));
  EXPECT_TRUE(controller->FinishStarted());
  EXPECT_EQ(controller->AlreadySpreadClothes().size(), 3u);
}

TEST_F(LayeringInPlay, ALevelAskingForMoreRollsThanItHasFinishesOnlyThroughFinishDIY) {
  BuildRig(3);  // clothAmount 5
  ClothRoll& a = AddFar("A");
  ClothRoll& b = AddNear("B");
  Frame();
  PressAndSettle(a);
  PressAndSettle(b);
  EXPECT_FALSE(controller->FinishStarted());
  EXPECT_EQ(controller->CurState(), EPlayState::Normal);
  controller->FinishDIY();
  EXPECT_EQ(controller->CurState(), EPlayState::None);
  EXPECT_TRUE(controller->FinishStarted());
}

}  // namespace
}  // namespace gametest
