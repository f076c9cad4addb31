// The prize gauge: each completed level adds its share (a prize every fourth level), kept within
// 0..100, saved with the completion; a second completion report of the same level adds nothing.
#include <gtest/gtest.h>

#include "engine/prefs/prefs_store.h"
#include "game_flow/game_data.h"
#include "game_flow/ui_manager.h"
#include "game_flow_fixture.h"
#include "ui_framework/ov_controller.h"

namespace gametest {
namespace {

TEST(PrizeProgress, EachLevelAddsItsShareUpToFull) {
  eng::MemoryPrefsStore prefs;
  GameData::Bind(&prefs);
  struct Step {
    int saved;
    int after;
  };
  for (const Step s : {Step{0, 25}, Step{25, 50}, Step{75, 100}, Step{90, 100}, Step{100, 100}, Step{250, 100}, Step{-40, 25}}) {
    prefs.SetInt("PrizeProgressValue", s.saved);
    GameData::AddLevelPrizeProgress();
    EXPECT_EQ(prefs.GetInt("PrizeProgressValue"), s.after) << "from " << s.saved;
  }
  GameData::Bind(nullptr);
}

TEST_F(GameFlowTest, CompletingTheFourthLevelFillsTheGaugeOnce) {
  prefs.SetInt("PrizeProgressValue", 75);
  StartGame();
  GameManager& manager = *GameManager::Instance();
  manager.GameStart();
  ASSERT_TRUE(RunUntil("view_opened", "table", "GamingPanel"));
  manager.GameComplete();
  EXPECT_EQ(prefs.GetInt("PrizeProgressValue"), 100);
  manager.GameComplete();  // the same level reported again
  EXPECT_EQ(prefs.GetInt("PrizeProgressValue"), 100);
  prefs.SetInt("PrizeProgressValue", 0);  // as the reward panel leaves it after the prize
  manager.GameComplete();
  EXPECT_EQ(prefs.GetInt("PrizeProgressValue"), 0);
}

}  // namespace
}  // namespace gametest
