// Every pressable button of the game clicks: a walk through the shop's panels, the store, a level and
// the reward panel, pressing buttons and toggles by path as a player does, counting the "Button" cues
// each press makes. One per click; none for a disabled button or a locked store cell; a toggle clicks
// too, after its flip, so the Sound toggle is silent going off and heard coming back on.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game_flow/game_data.h"
#include "game_flow/game_manager.h"
#include "game_flow_fixture.h"
#include "panel_test_fixture.h"

namespace gametest {
namespace {

struct Press {
  const char* path;   // below Canvas
  int clicks;         // "Button" cues this press makes
  double settle = 0;  // seconds of play after the press (a drawer opening, a board sliding in)
};

class ClickSoundTest : public GameFlowTest {
 protected:
  void RunSeconds(double rSeconds) {
    const double end = world.GetTime().time + rSeconds - 1e-9;
    while (world.GetTime().time < end) Frame();
  }

  void PressAll(const std::vector<Press>& rPresses) {
    for (const Press& press : rPresses) {
      SCOPED_TRACE(press.path);
      const int before = Count("sound", "name", "Button");
      const int clicksBefore = Count("click", "path", press.path);
      ASSERT_TRUE(TapWidget(world, driver, press.path));
      EXPECT_EQ(Count("click", "path", press.path) - clicksBefore, 1) << "the press reached the widget";
      EXPECT_EQ(Count("sound", "name", "Button") - before, press.clicks);
      RunSeconds(press.settle);
    }
  }
};

TEST_F(ClickSoundTest, ShopDrawerAndStoreButtonsClickOncePerPress) {
  prefs.SetInt("Skin1", 1);
  StartGame();
  RunSeconds(2.0);  // the client has arrived; the start panel shows
  const std::string drawer = "BeginPanel/SettingBtn/Content/BG/";
  const std::string cells = "StorePanel/Main/BG/StoreScrollPage/Group/SubPage0/";
  const std::vector<std::string> paths = {drawer + "Vibrate", drawer + "Sound", drawer + "GDPRBtn", cells + "Skin1/Card",
                                          cells + "Skin4/Card"};
  PressAll({
      {"BeginPanel/SettingBtn", 1, 0.6},             // the drawer toggle, opening
      {paths[0].c_str(), 1},                        // a toggle
      {paths[1].c_str(), 0},                        // Sound off: muted by its own flip, so not heard
      {paths[1].c_str(), 1},                        // Sound on again: heard
      {paths[2].c_str(), 0},                        // the privacy button is disabled
      {"BeginPanel/SettingBtn", 1, 0.6},             // the drawer toggle, closing
      {"BeginPanel/ShopBtn", 1, 1.0},
      {paths[3].c_str(), 1},                        // an owned skin's cell
      {paths[4].c_str(), 0},                        // a locked cell's button is off
      {"StorePanel/Main/BG/RandomUnlockBtn", 1},     // pressed without the coins: it does nothing, but clicks
      {"StorePanel/Main/CloseBtn", 1},
  });
  EXPECT_TRUE(RunUntil("view_opened", "table", "BeginPanel"));
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

TEST_F(ClickSoundTest, LevelAndRewardButtonsClick) {
  StartGame();
  RunSeconds(2.0);
  PressAll({{"BeginPanel/StartPanel/StartBtn", 1}});
  ASSERT_TRUE(RunUntil("scene_loaded", "scene", "1"));
  RunSeconds(1.5);
  GameManager::Instance()->GameComplete();
  ASSERT_TRUE(RunUntil("view_opened", "table", "GameCompletePanel", 900));
  RunSeconds(3.5);  // the buttons have popped in
  PressAll({{"GameCompletePanel/NextBtn", 1}});
  ASSERT_TRUE(RunUntil("view_opened", "table", "BeginPanel", 900));
  RunSeconds(2.5);  // the next client has arrived
  PressAll({{"BeginPanel/StartPanel/StartBtn", 1}});
  ASSERT_TRUE(RunUntil("scene_loaded", "scene", "2"));
  RunSeconds(1.5);
  PressAll({{"GamingPanel/RetryBtn", 1}});
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

}  // namespace
}  // namespace gametest
