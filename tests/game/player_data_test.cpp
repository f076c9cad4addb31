// Player data over the preferences store: keys, defaults, booleans, skins, the level index.
#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/prefs/prefs_store.h"
#include "game_flow/game_data.h"

namespace {

class GameDataTest : public ::testing::Test {
 protected:
  GameDataTest() {
    eng::Log::SetConsoleEnabled(false);
    GameData::Bind(&store);
  }
  ~GameDataTest() override { GameData::Bind(nullptr); }
  eng::MemoryPrefsStore store;
};

TEST_F(GameDataTest, EmptyStoreReadsDefaults) {
  EXPECT_EQ(GameData::CurGameLevel(), 0);
  EXPECT_EQ(GameData::PlayerMoney(), 0);
  EXPECT_EQ(GameData::PrizeProgressValue(), 0);
  EXPECT_EQ(GameData::CurSelectSkinIndex(), 0);
  EXPECT_TRUE(GameData::IsUnlock(0));
  EXPECT_FALSE(GameData::IsUnlock(1));
  EXPECT_TRUE(GameData::VibrateIsOn());
  EXPECT_TRUE(GameData::SoundIsOn());
  EXPECT_EQ(store.Count(), 0u);  // reading never writes
}

TEST_F(GameDataTest, IntPropertiesUseTheirKeysUnchecked) {
  GameData::SetCurGameLevel(12);
  GameData::SetPlayerMoney(-40);  // stored as given: callers check before spending
  GameData::SetPrizeProgressValue(100);
  GameData::SetCurSelectSkinIndex(7);
  EXPECT_EQ(store.GetInt("GameLevel"), 12);
  EXPECT_EQ(store.GetInt("PlayerMoney"), -40);
  EXPECT_EQ(store.GetInt("PrizeProgressValue"), 100);
  EXPECT_EQ(store.GetInt("CurSelectSkinIndex"), 7);
  EXPECT_EQ(GameData::PlayerMoney(), -40);
}

TEST_F(GameDataTest, BooleansAreOneOrZeroAndOnlyOneReadsTrue) {
  store.SetInt("VibrateIsOn", 2);
  store.SetInt("SoundIsOn", -1);
  EXPECT_FALSE(GameData::VibrateIsOn());
  EXPECT_FALSE(GameData::SoundIsOn());
  GameData::SetVibrateIsOn(true);
  EXPECT_EQ(store.GetInt("VibrateIsOn"), 1);
  GameData::SetSoundIsOn(false);
  EXPECT_EQ(store.GetInt("SoundIsOn"), 0);
}

TEST_F(GameDataTest, SkinKeysAndSkinZero) {
  store.SetInt("Skin0", 0);
  EXPECT_TRUE(GameData::IsUnlock(0));
  GameData::UnlockSkin(1);
  GameData::UnlockSkin(10);
  EXPECT_EQ(store.GetInt("Skin1"), 1);
  EXPECT_EQ(store.GetInt("Skin10"), 1);
  EXPECT_TRUE(GameData::IsUnlock(10));
  EXPECT_FALSE(GameData::IsUnlock(11));
  store.SetInt("Skin3", 2);
  EXPECT_FALSE(GameData::IsUnlock(3));
}

TEST_F(GameDataTest, CurIndexWrapsEveryThirtyLevels) {
  const int cases[][2] = {{0, 0}, {29, 29}, {30, 0}, {59, 29}, {61, 1}};
  for (const auto& c : cases) {
    GameData::SetCurGameLevel(c[0]);
    EXPECT_EQ(GameData::CurIndex(), c[1]) << "counter " << c[0];
  }
}

TEST(GameDataUnbound, LogsInsteadOfLosingWritesSilently) {
  eng::Log::SetConsoleEnabled(false);
  eng::LogCapture log;
  GameData::Bind(nullptr);
  GameData::SetPlayerMoney(5);
  EXPECT_EQ(GameData::PlayerMoney(), 0);
  EXPECT_TRUE(log.Contains("GameData: no preferences store bound; 'PlayerMoney' was not saved", eng::ELogLevel::Error));
}

}  // namespace
