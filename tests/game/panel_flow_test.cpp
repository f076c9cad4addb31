// The panels inside the whole game: the begin panel's start button before the shop is ready, and the
// fail panel's skip and retry, which replace the panel with the gaming panel and load a level scene.
#include <gtest/gtest.h>

#include "game_flow/game_data.h"
#include "game_flow/ui_manager.h"
#include "game_flow_fixture.h"
#include "panel_test_fixture.h"
#include "ui_framework/ov_controller.h"

namespace gametest {
namespace {

class PanelFlowTest : public GameFlowTest {
 protected:
  ::testing::AssertionResult Tap(std::string_view rPath) { return TapWidget(world, driver, rPath); }

  void OpenFailPanelAndWait(double rSeconds) {
    ASSERT_NE(UIManager::Instance()->OpenViewAndCloseOther("GameFailPanel", true), nullptr);
    const double end = world.GetTime().time + rSeconds;
    while (world.GetTime().time < end) Frame();
  }
};

TEST_F(PanelFlowTest, StartButtonStartsTheLevelBeforeTheShopIsReady) {
  StartGame();
  ASSERT_TRUE(IsViewOpen("BeginPanel"));  // nobody called Ready: the start panel is as the template has it
  ASSERT_TRUE(Tap("BeginPanel/StartPanel/StartBtn"));
  EXPECT_EQ(GameManager::Instance()->CurStatus(), EGameStatus::Gaming);
  EXPECT_TRUE(IsViewOpen("SwitchMaskPanel"));
  EXPECT_TRUE(RunUntil("scene_loaded", "scene", "1"));
  EXPECT_TRUE(RunUntil("view_opened", "table", "GamingPanel"));
}

struct FailCase {
  const char* button;
  int savedLevel;
  int levelAfter;
  const char* scene;
  const char* caption;
};

class FailPanelButtons : public PanelFlowTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(FailPanelButtons, LoadTheLevelSceneBehindTheGamingPanel) {
  const FailCase c = GetParam();
  prefs.SetInt("GameLevel", c.savedLevel);
  StartGame();
  GameManager::Instance()->GameStart();
  ASSERT_TRUE(RunUntil("view_opened", "table", "GamingPanel"));
  const int masks = Count("view_opened", "table", "SwitchMaskPanel");
  OpenFailPanelAndWait(2.8);  // both buttons have grown
  const size_t before = events.size();
  ASSERT_TRUE(Tap(std::string("GameFailPanel/") + c.button));
  EXPECT_EQ(GameData::CurGameLevel(), c.levelAfter);
  EXPECT_EQ(prefs.GetInt("GameLevel"), c.levelAfter);
  EXPECT_FALSE(IsViewOpen("GameFailPanel"));
  EXPECT_TRUE(IsViewOpen("GamingPanel"));
  EXPECT_EQ(Count("view_opened", "table", "SwitchMaskPanel"), masks);  // straight to the scene
  // The scene loads at the end of the frame of the click.
  Frame();
  int loads = 0;
  for (size_t i = before; i < events.size(); ++i) loads += events[i].event == "scene_loaded" ? 1 : 0;
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(world.ActiveSceneName(), c.scene);
  eng::SceneObject* caption = FindWidget(world, "GamingPanel/Level/Text");
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->GetComponent<eng::UiText>()->Text(), c.caption);
  EXPECT_EQ(GameManager::Instance()->CurStatus(), EGameStatus::Gaming);  // still playing, the next try
}

INSTANTIATE_TEST_SUITE_P(Game, FailPanelButtons,
                         ::testing::Values(FailCase{"SkipBtn", 29, 30, "1", "Level 31"},
                                           FailCase{"SkipBtn", 3, 4, "5", "Level 5"},
                                           FailCase{"RetryBtn", 7, 7, "8", "Level 8"}),
                         [](const ::testing::TestParamInfo<FailCase>& rInfo) {
                           return std::string(rInfo.param.button) + "At" + std::to_string(rInfo.param.savedLevel);
                         });

}  // namespace
}  // namespace gametest
