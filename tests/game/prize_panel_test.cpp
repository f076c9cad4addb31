// The prize panel's collect button: over a reward panel it asks for the multiplier part once and
// closes; with no reward panel open it only closes.
#include <gtest/gtest.h>

#include "panel_test_fixture.h"
#include "screens/view_prize_panel.h"
#include "ui_framework/ov_resources_templates.h"

namespace gametest {
namespace {

// Stands in for the reward panel beneath the prize: counts the requests for its multiplier part and
// notes whether the prize panel was still open at each.
class StandInCompletePanel final : public OV_AbstractModule, public IMultiplePartUI {
 public:
  void OpenMultiplePartUI() override {
    ++requests;
    prizeOpenAtRequest = IsViewOpen("PrizePanel");
  }
  int requests = 0;
  bool prizeOpenAtRequest = false;
};

constexpr const char* kStandInComplete =
    R"({ "name": "GameCompletePanel", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1]},
         "components": [{"type": "OV_ModuleConnector"}, {"type": "StandInCompletePanel"}] })";

class PrizePanelTest : public PanelTest {
 protected:
  // The reward panel opens the prize with the plain open: one instance, nothing else closed.
  ViewPrizePanel* OpenPrize() {
    if (Controller().OpenView("PrizePanel", true) == nullptr) return nullptr;
    return Controller().GetViewModule<ViewPrizePanel>("PrizePanel");
  }
};

TEST_F(PrizePanelTest, CollectOverTheRewardPanelAsksForItsMultiplierPartThenCloses) {
  OV_RegisterModule<StandInCompletePanel>("StandInCompletePanel");
  UseAssets(AssembleAssets({"PrizePanel"}, {{"GameCompletePanel", kStandInComplete}}));
  StandInCompletePanel* complete = OpenPanel<StandInCompletePanel>("GameCompletePanel");
  ASSERT_NE(complete, nullptr);
  ASSERT_NE(OpenPrize(), nullptr);
  EXPECT_TRUE(IsViewOpen("GameCompletePanel"));
  // The tap lands on the prize, which lies over the reward panel.
  ASSERT_TRUE(Tap("PrizePanel/CollectBtn"));
  EXPECT_EQ(complete->requests, 1);
  EXPECT_TRUE(complete->prizeOpenAtRequest);
  EXPECT_FALSE(IsViewOpen("PrizePanel"));
  EXPECT_TRUE(IsViewOpen("GameCompletePanel"));
  EXPECT_EQ(FindWidget(world, "PrizePanel"), nullptr);
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

TEST_F(PrizePanelTest, ASecondCollectWhileClosingDoesNothing) {
  OV_RegisterModule<StandInCompletePanel>("StandInCompletePanel");
  UseAssets(AssembleAssets({"PrizePanel"}, {{"GameCompletePanel", kStandInComplete}}));
  StandInCompletePanel* complete = OpenPanel<StandInCompletePanel>("GameCompletePanel");
  ViewPrizePanel* prize = OpenPrize();
  ASSERT_NE(complete, nullptr);
  ASSERT_NE(prize, nullptr);
  prize->OnClickCollectPrizeBtn();
  prize->OnClickCollectPrizeBtn();  // same frame: the panel is closed but not yet destroyed
  EXPECT_EQ(complete->requests, 1);
  EXPECT_FALSE(log.Contains("PrizePanel view is Closed", eng::ELogLevel::Info));
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

TEST_F(PrizePanelTest, CollectWithNoRewardPanelOnlyCloses) {
  ASSERT_NE(OpenPrize(), nullptr);
  ASSERT_TRUE(Tap("PrizePanel/CollectBtn"));
  EXPECT_FALSE(IsViewOpen("PrizePanel"));
  EXPECT_EQ(FindWidget(world, "PrizePanel"), nullptr);
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

}  // namespace
}  // namespace gametest
