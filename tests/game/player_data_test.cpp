// Player data over the preferences store: keys, defaults, booleans, skins, the level index.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "engine/log.h"
#include "engine/prefs/prefs_store.h"
#include "game_flow/game_data.h"
#include "scratch_folder.h"

namespace {

// The game's own store: SQLite on disk, in a scratch folder.
class GameDataTest : public ::testing::Test {
 protected:
  GameDataTest() {
    eng::Log::SetConsoleEnabled(false);
    GameData::Bind(mStore.get());
  }
  ~GameDataTest() override { GameData::Bind(nullptr); }

  // Closes and reopens the file, as a new launch of the game does.
  void Reopen() {
    mStore.reset();
    mStore = eng::SqlitePrefsStore::Open(mFolder / "prefs.sqlite3");
    GameData::Bind(mStore.get());
  }

 private:
  testsupport::TempFolder mFolder{"tailor-gamedata"};
  std::unique_ptr<eng::SqlitePrefsStore> mStore = eng::SqlitePrefsStore::Open(mFolder / "prefs.sqlite3");

 protected:
  eng::PrefsStore& Store() { return *mStore; }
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
  EXPECT_FALSE(Store().HasKey("GameLevel"));  // reading never writes
  EXPECT_FALSE(Store().HasKey("Skin1"));
}

TEST_F(GameDataTest, IntPropertiesUseTheirKeys) {
  GameData::SetCurGameLevel(12);
  GameData::SetPlayerMoney(340);
  GameData::SetPrizeProgressValue(100);
  GameData::SetCurSelectSkinIndex(7);
  EXPECT_EQ(Store().GetInt("GameLevel"), 12);
  EXPECT_EQ(Store().GetInt("PlayerMoney"), 340);
  EXPECT_EQ(Store().GetInt("PrizeProgressValue"), 100);
  EXPECT_EQ(Store().GetInt("CurSelectSkinIndex"), 7);
  Reopen();
  EXPECT_EQ(GameData::CurGameLevel(), 12);
  EXPECT_EQ(GameData::PlayerMoney(), 340);
  EXPECT_EQ(GameData::PrizeProgressValue(), 100);
  EXPECT_EQ(GameData::CurSelectSkinIndex(), 7);
}

// A save a person edited (or a damaged one): money and the prize gauge read within their ranges, with
// one error line per value, and writes stay in range, so every sum with the coins is defined.
TEST_F(GameDataTest, MoneyAndPrizeGaugeOutsideTheirRangesReadAsTheNearestEnd) {
  struct Case {
    const char* key;
    int saved;
    int reads;
    const char* error;  // a part of the one error; empty: none
  };
  const Case cases[] = {
      {"PlayerMoney", 340, 340, ""},
      {"PlayerMoney", -40, 0, "the saved money 'PlayerMoney' is -40, below 0 (a damaged save); playing with 0"},
      {"PlayerMoney", INT_MAX, GameData::kMaxMoney, "is 2147483647, above the highest 999999999"},
      {"PrizeProgressValue", 100, 100, ""},
      {"PrizeProgressValue", 1'000'000'000, 100, "the saved prize gauge 'PrizeProgressValue' is 1000000000, above the highest 100"},
      {"PrizeProgressValue", -1, 0, "is -1, below 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.saved));
    Store().SetInt(c.key, c.saved);
    eng::LogCapture log;
    const auto read = [&] { return std::string(c.key) == "PlayerMoney" ? GameData::PlayerMoney() : GameData::PrizeProgressValue(); };
    for (int i = 0; i < 3; ++i) EXPECT_EQ(read(), c.reads);
    EXPECT_EQ(Store().GetInt(c.key), c.saved);  // reading never writes
    if (std::string(c.error).empty()) {
      EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
    } else {
      ASSERT_EQ(log.Count(eng::ELogLevel::Error), 1);
      EXPECT_TRUE(log.Contains(c.error, eng::ELogLevel::Error)) << log.Lines().front().message;
    }
  }
  // Writes are kept in range: a reward added to a full purse stays a full purse.
  GameData::SetPlayerMoney(GameData::kMaxMoney);
  GameData::SetPlayerMoney(GameData::PlayerMoney() + 100);
  EXPECT_EQ(Store().GetInt("PlayerMoney"), GameData::kMaxMoney);
  GameData::SetPlayerMoney(-5);
  EXPECT_EQ(Store().GetInt("PlayerMoney"), 0);
  GameData::SetPrizeProgressValue(125);
  EXPECT_EQ(Store().GetInt("PrizeProgressValue"), 100);
}

TEST_F(GameDataTest, BooleansAreOneOrZeroAndOnlyOneReadsTrue) {
  Store().SetInt("VibrateIsOn", 2);
  Store().SetInt("SoundIsOn", -1);
  EXPECT_FALSE(GameData::VibrateIsOn());
  EXPECT_FALSE(GameData::SoundIsOn());
  GameData::SetVibrateIsOn(true);
  EXPECT_EQ(Store().GetInt("VibrateIsOn"), 1);
  GameData::SetSoundIsOn(false);
  EXPECT_EQ(Store().GetInt("SoundIsOn"), 0);
}

TEST_F(GameDataTest, SkinKeysAndSkinZero) {
  Store().SetInt("Skin0", 0);
  EXPECT_TRUE(GameData::IsUnlock(0));
  GameData::UnlockSkin(1);
  GameData::UnlockSkin(10);
  EXPECT_EQ(Store().GetInt("Skin1"), 1);
  EXPECT_EQ(Store().GetInt("Skin10"), 1);
  EXPECT_TRUE(GameData::IsUnlock(10));
  EXPECT_FALSE(GameData::IsUnlock(11));
  Store().SetInt("Skin3", 2);
  EXPECT_FALSE(GameData::IsUnlock(3));
}

TEST_F(GameDataTest, CurIndexWrapsEveryThirtyLevels) {
  const int cases[][2] = {{0, 0}, {29, 29}, {30, 0}, {59, 29}, {61, 1}};
  for (const auto& c : cases) {
    GameData::SetCurGameLevel(c[0]);
    EXPECT_EQ(GameData::CurIndex(), c[1]) << "counter " << c[0];
  }
}

// A damaged save can hold any int as the level counter. It reads as the nearest end of 0..kMaxLevelCounter,
// says so once however often it is read, and leaves the saved value for the next real write to replace;
// every sum the game makes with it (the day shown, the scene) stays defined.
TEST_F(GameDataTest, ALevelCounterOutsideItsRangeReadsAsTheNearestEndWithOneError) {
  struct Case {
    int saved;
    int reads;
    const char* error;  // a part of the one error; empty: none
  };
  const Case cases[] = {
      {0, 0, ""},
      {12, 12, ""},
      {GameData::kMaxLevelCounter, GameData::kMaxLevelCounter, ""},
      {-4, 0, "the saved level counter 'GameLevel' is -4, below 0 (a damaged save); playing day 1"},
      {INT_MIN, 0, "is -2147483648, below 0"},
      {GameData::kMaxLevelCounter + 1, GameData::kMaxLevelCounter,
       "is 1000001, above the highest counter 1000000 (a damaged save); playing day 1000001"},
      {INT_MAX, GameData::kMaxLevelCounter, "is 2147483647, above the highest counter 1000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    Store().SetInt("GameLevel", c.saved);
    eng::LogCapture log;
    for (int read = 0; read < 5; ++read) {
      EXPECT_EQ(GameData::CurGameLevel(), c.reads);
      EXPECT_GE(GameData::CurIndex(), 0);
      EXPECT_LT(GameData::CurIndex(), GameData::MaxGameLevel);
    }
    EXPECT_EQ(GameData::CurGameLevel() + 1, c.reads + 1);
    EXPECT_EQ(Store().GetInt("GameLevel"), c.saved);  // reading never writes
    if (std::string(c.error).empty()) {
      EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
    } else {
      ASSERT_EQ(log.Count(eng::ELogLevel::Error), 1);
      EXPECT_NE(log.Lines()[0].message.find(c.error), std::string::npos) << log.Lines()[0].message;
    }
  }
}

TEST_F(GameDataTest, LevelCounterWritesStayInItsRange) {
  const int cases[][2] = {{-3, 0}, {0, 0}, {7, 7}, {GameData::kMaxLevelCounter + 1, GameData::kMaxLevelCounter},
                          {INT_MAX, GameData::kMaxLevelCounter}};
  for (const auto& c : cases) {
    GameData::SetCurGameLevel(c[0]);
    EXPECT_EQ(Store().GetInt("GameLevel"), c[1]) << c[0];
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
