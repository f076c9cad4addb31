// The shop's panels inside the whole game, pressed by path as a player would: the store loop (free
// coins, a random unlock, back to the shop with the new skin on the store button), the reward after
// a level in a shop without clients yet, and the same store loop as a script of the real program.
#include <string>

#include <gtest/gtest.h>

#include "app/app_test_support.h"
#include "engine/ui/ui.h"
#include "game_flow/game_data.h"
#include "game_flow/ui_manager.h"
#include "game_flow_fixture.h"
#include "panel_test_fixture.h"
#include "screens/store_scroll_page.h"
#include "screens/view_store_panel.h"
#include "ui_framework/ov_controller.h"

namespace gametest {
namespace {

class ShopLoopTest : public GameFlowTest {
 protected:
  ::testing::AssertionResult Tap(std::string_view rPath) { return TapWidget(world, driver, rPath); }
  void RunSeconds(double rSeconds) {
    const double end = world.GetTime().time + rSeconds;
    while (world.GetTime().time < end) Frame();
  }
  std::string Text(std::string_view rPath) { return FindWidget(world, rPath)->GetComponent<eng::UiText>()->Text(); }
};

TEST_F(ShopLoopTest, StoreLoopFromTheShopAndBack) {
  StartGame();
  ASSERT_TRUE(Tap("BeginPanel/ShopBtn"));
  ASSERT_TRUE(IsViewOpen("StorePanel"));
  RunSeconds(0.6);
  ASSERT_TRUE(Tap("StorePanel/Main/BG/AddMoneyRVBtn"));
  RunSeconds(1.4);
  EXPECT_EQ(GameData::PlayerMoney(), 150);
  EXPECT_EQ(Text("StorePanel/Money/AmountText"), "150");
  ASSERT_TRUE(Tap("StorePanel/Main/BG/RandomUnlockBtn"));
  EXPECT_EQ(GameData::PlayerMoney(), 0);
  ViewStorePanel* store = UIManager::Instance()->GetViewModule<ViewStorePanel>("StorePanel");
  ASSERT_NE(store, nullptr);
  while (store->mCurrentPage->inRandom) Frame();
  const int skin = GameData::CurSelectSkinIndex();
  EXPECT_GE(skin, 1);
  EXPECT_LE(skin, 5);
  EXPECT_TRUE(GameData::IsUnlock(skin));
  const auto icon = store->mCurrentPage->storeUiItems[static_cast<size_t>(skin)]->mainImg->GetSprite();
  ASSERT_NE(icon, nullptr);
  ASSERT_TRUE(Tap("StorePanel/Main/CloseBtn"));
  ASSERT_TRUE(RunUntil("view_opened", "table", "BeginPanel"));
  Frame();
  EXPECT_FALSE(IsViewOpen("StorePanel"));
  EXPECT_EQ(Text("BeginPanel/Money/Amount"), "0");
  EXPECT_EQ(Text("BeginPanel/StartPanel/Day"), "Day " + std::to_string(GameData::CurGameLevel() + 1)) << "the fresh panel's ribbon";
  EXPECT_EQ(FindWidget(world, "BeginPanel/ShopBtn/Swatch")->GetComponent<eng::UiImage>()->GetSprite(), icon);
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

// The shop opens the reward once the client took the parcel; the next button pays, advances the
// level and sends the client away, and the next client's day comes back with the begin panel.
TEST_F(ShopLoopTest, RewardLeadsToTheNextClientAndDay) {
  prefs.SetInt("GameLevel", 6);
  StartGame();
  GameManager& manager = *GameManager::Instance();
  manager.SetCurStatus(EGameStatus::Complete);
  ASSERT_NE(UIManager::Instance()->OpenViewAndCloseOther("GameCompletePanel", true), nullptr);
  RunSeconds(3.2);
  ASSERT_TRUE(Tap("GameCompletePanel/NextBtn"));
  RunSeconds(2.0);  // the client turns and walks out; the game begins again half a second into it
  EXPECT_EQ(manager.CurStatus(), EGameStatus::Begin);
  EXPECT_EQ(GameData::CurGameLevel(), 7);
  EXPECT_EQ(GameData::PlayerMoney(), 20);
  EXPECT_TRUE(IsViewOpen("BeginPanel"));
  EXPECT_FALSE(IsViewOpen("GameCompletePanel"));
  Frame();
  EXPECT_EQ(Text("BeginPanel/Money/Amount"), "20");
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

TEST(ShopScriptRun, StoreLoopPressedByPathInTheRealProgram) {
  apptest::TempFolder scratch;
  apptest::WriteFile(scratch / "store.txt",
                     "wait-until view_opened table=BeginPanel timeout 5\n"
                     "press-ui BeginPanel/ShopBtn\n"
                     "wait 0.6\n"
                     "press-ui StorePanel/Main/BG/AddMoneyRVBtn\n"
                     "wait-until prefs key=PlayerMoney value=150 timeout 3\n"
                     "press-ui StorePanel/Main/BG/RandomUnlockBtn\n"
                     "wait-until prefs key=CurSelectSkinIndex timeout 4\n"
                     "wait 0.2\n"
                     "press-ui StorePanel/Main/CloseBtn\n"
                     "wait-until view_opened table=BeginPanel timeout 3\n"
                     "quit\n");
  const apptest::ProcessResult result = apptest::RunTailor(
      {"--headless", "--seed", "5", "--assets", TAILOR_ASSETS_DIR, "--data-dir", (scratch / "data").string(), "--script",
       (scratch / "store.txt").string(), "--trace", (scratch / "trace.jsonl").string()},
      scratch.Path());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  int unlocked = -1;
  int selected = -1;
  std::vector<int> money;
  for (const nlohmann::json& line : apptest::ReadTrace(scratch / "trace.jsonl")) {
    if (line["event"] != "prefs") continue;
    const std::string key = line["key"];
    if (key == "PlayerMoney") money.push_back(line["value"]);
    if (key.rfind("Skin", 0) == 0) unlocked = std::stoi(key.substr(4));
    if (key == "CurSelectSkinIndex") selected = line["value"];
  }
  EXPECT_EQ(money, (std::vector<int>{150, 0}));
  EXPECT_GE(unlocked, 1);
  EXPECT_EQ(selected, unlocked);
  EXPECT_NE(result.out.find("coins 0, open panels: BeginPanel"), std::string::npos) << result.out;
}

// The whole loop as a player presses it, by path in the real program: the shop's start button, the
// level's two rolls in their order, the hand-over's reward panel (the bonus: the bar stops where it
// swings), the next client, the store with its coins and a random unlock, and back to the shop.
TEST(ShopScriptRun, WholeLoopFromTheShopThroughALevelAndTheStoreBack) {
  apptest::TempFolder scratch;
  apptest::WriteFile(scratch / "loop.txt",
                     "wait-until view_opened table=BeginPanel timeout 5\n"
                     "wait 2.5\n"
                     "press-ui BeginPanel/StartPanel/StartBtn\n"
                     "wait-until scene_loaded scene=1 timeout 5\n"
                     "wait-until view_opened table=GamingPanel timeout 5\n"
                     "press-object Rolls/Band\n"
                     "wait-until play_state state=Normal timeout 5\n"
                     "press-object Rolls/Stripes\n"
                     "wait-until status status=Complete timeout 5\n"
                     "wait-until scene_loaded scene=HomeScene timeout 10\n"
                     "wait-until view_opened table=GameCompletePanel timeout 10\n"
                     "wait 1\n"
                     "press-ui GameCompletePanel/MultipleRVBtn\n"
                     "wait-until status status=Begin timeout 10\n"  // the begin panel opens with it
                     "wait 2.5\n"
                     "press-ui BeginPanel/ShopBtn\n"
                     "wait 0.6\n"
                     "press-ui StorePanel/Main/BG/AddMoneyRVBtn\n"
                     "wait 1.5\n"
                     "press-ui StorePanel/Main/BG/RandomUnlockBtn\n"
                     "wait-until prefs key=CurSelectSkinIndex timeout 4\n"
                     "wait 0.2\n"
                     "press-ui StorePanel/Main/CloseBtn\n"
                     "wait-until view_opened table=BeginPanel timeout 3\n"
                     "quit\n");
  const apptest::ProcessResult result = apptest::RunTailor(
      {"--headless", "--seed", "5", "--assets", TAILOR_ASSETS_DIR, "--data-dir", (scratch / "data").string(), "--script",
       (scratch / "loop.txt").string(), "--trace", (scratch / "trace.jsonl").string()},
      scratch.Path());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err.find("[error]"), std::string::npos) << result.err;
  std::vector<int> money;
  int level = -1;
  bool unlocked = false;
  std::vector<std::string> analytics;
  for (const nlohmann::json& line : apptest::ReadTrace(scratch / "trace.jsonl")) {
    if (line["event"] == "analytics") analytics.push_back(std::string(line["status"]) + " " + std::string(line["name"]));
    if (line["event"] != "prefs") continue;
    const std::string key = line["key"];
    if (key == "PlayerMoney") money.push_back(line["value"]);
    if (key == "GameLevel") level = line["value"];
    if (key.rfind("Skin", 0) == 0) unlocked = true;
  }
  EXPECT_EQ(analytics, (std::vector<std::string>{"start Level_1", "complete Level_1"}));
  EXPECT_EQ(level, 1);  // the next client's day
  ASSERT_EQ(money.size(), 3u);  // the bonus, the store's 150, the unlock's charge
  EXPECT_GE(money[0], 40);     // 20 times a multiplier of at least 2
  EXPECT_EQ(money[1], money[0] + 150);
  EXPECT_EQ(money[2], money[0]);
  EXPECT_TRUE(unlocked);
  EXPECT_NE(result.out.find("scene HomeScene, status Begin, day 2, coins " + std::to_string(money[0]) + ", open panels: BeginPanel"),
            std::string::npos)
      << result.out;
}

}  // namespace
}  // namespace gametest
