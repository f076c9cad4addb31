// Every value of the player's save that a person can edit, read back through its own range: a value
// outside it (a damaged or edited save) reads as a safe value, costs one error line however often it
// is read, and is never written back by the read. One row per key and kind of damage, beside rows that
// hold good values and cost nothing.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <climits>
#include <functional>
#include <optional>
#include <string>

#include "engine/prefs/prefs_store.h"
#include "game_flow/game_data.h"
#include "game_flow/skin_data.h"
#include "panel_test_fixture.h"
#include "scratch_folder.h"

namespace gametest {
namespace {

struct SavedCase {
  const char* name;
  const char* key;
  int saved;
  std::function<int()> read;  // what the game reads for the key
  int reads;
  std::string error;  // the one error line; empty: none
  const char* alsoKey = nullptr;  // a second value the case needs (a skin flag)
  int alsoSaved = 0;
};

void PrintTo(const SavedCase& rCase, std::ostream* rOut) { *rOut << rCase.name; }

int Level() { return GameData::CurGameLevel(); }
int Money() { return GameData::PlayerMoney(); }
int Gauge() { return GameData::PrizeProgressValue(); }
int SelectedIndex() { return GameData::CurSelectSkinIndex(); }
int ShownSkin() {
  const std::optional<SkinLook> look = SelectedSkinLook();
  return look ? look->index : -1000;
}
int SoundOn() { return GameData::SoundIsOn() ? 1 : 0; }
int VibrateOn() { return GameData::VibrateIsOn() ? 1 : 0; }
int SkinThreeOwned() { return GameData::IsUnlock(3) ? 1 : 0; }

const std::string kData = "GameData: the saved ";

std::vector<SavedCase> Cases() {
  return {
      {"LevelInRange", "GameLevel", 29, Level, 29, ""},
      {"LevelBelowZero", "GameLevel", -4, Level, 0, kData + "level counter 'GameLevel' is -4, below 0 (a damaged save); playing day 1"},
      {"LevelPastTheCounter", "GameLevel", 2'000'000'000, Level, GameData::kMaxLevelCounter,
       kData + "level counter 'GameLevel' is 2000000000, above the highest counter 1000000 (a damaged save); playing day 1000001"},
      {"MoneyInRange", "PlayerMoney", 340, Money, 340, ""},
      {"MoneyBelowZero", "PlayerMoney", -40, Money, 0, kData + "money 'PlayerMoney' is -40, below 0 (a damaged save); playing with 0"},
      {"MoneyPastAFullPurse", "PlayerMoney", INT_MAX, Money, GameData::kMaxMoney,
       kData + "money 'PlayerMoney' is 2147483647, above the highest 999999999 (a damaged save); playing with 999999999"},
      {"GaugeFull", "PrizeProgressValue", 100, Gauge, 100, ""},
      {"GaugeOfABillion", "PrizeProgressValue", 1'000'000'000, Gauge, 100,
       kData + "prize gauge 'PrizeProgressValue' is 1000000000, above the highest 100 (a damaged save); showing 100"},
      {"GaugeBelowZero", "PrizeProgressValue", -1, Gauge, 0, kData + "prize gauge 'PrizeProgressValue' is -1, below 0 (a damaged save); showing 0"},
      {"SelectedSkinOwned", "CurSelectSkinIndex", 5, ShownSkin, 5, "", "Skin5", 1},
      {"SelectedSkinBelowZero", "CurSelectSkinIndex", -3, SelectedIndex, 0,
       kData + "selected skin 'CurSelectSkinIndex' is -3, below 0 (a damaged save); showing skin 0"},
      {"SelectedSkinBelowZeroShown", "CurSelectSkinIndex", -3, ShownSkin, 0,
       kData + "selected skin 'CurSelectSkinIndex' is -3, below 0 (a damaged save); showing skin 0"},
      {"SelectedSkinThatDoesNotExist", "CurSelectSkinIndex", 57, ShownSkin, 0,
       kData + "selected skin 'CurSelectSkinIndex' is 57, a skin the skin table does not have (a damaged save); showing skin 0", "Skin57", 1},
      {"SelectedSkinLocked", "CurSelectSkinIndex", 5, ShownSkin, 0,
       kData + "selected skin 'CurSelectSkinIndex' is 5, a skin that is locked (a damaged save); showing skin 0"},
      {"SkinFlagUnlocked", "Skin3", 1, SkinThreeOwned, 1, ""},
      {"SkinFlagLocked", "Skin3", 0, SkinThreeOwned, 0, ""},
      {"SkinFlagHoldingSeven", "Skin3", 7, SkinThreeOwned, 0,
       kData + "skin flag 'Skin3' is 7, neither 1 (unlocked) nor 0 (a damaged save); the skin stays locked"},
      {"SoundOff", "SoundIsOn", 0, SoundOn, 0, ""},
      {"SoundHoldingFive", "SoundIsOn", 5, SoundOn, 0,
       kData + "setting 'SoundIsOn' is 5, neither 1 (on) nor 0 (a damaged save); the sound stays off"},
      {"VibrateOn", "VibrateIsOn", 1, VibrateOn, 1, ""},
      {"VibrateHoldingFive", "VibrateIsOn", 5, VibrateOn, 0,
       kData + "setting 'VibrateIsOn' is 5, neither 1 (on) nor 0 (a damaged save); vibration stays off"},
      {"VibrateBelowZero", "VibrateIsOn", -1, VibrateOn, 0,
       kData + "setting 'VibrateIsOn' is -1, neither 1 (on) nor 0 (a damaged save); vibration stays off"},
  };
}

class SavedValues : public PanelTest, public ::testing::WithParamInterface<SavedCase> {};

TEST_P(SavedValues, ReadWithinTheirRangeWithOneLineForADamagedOne) {
  const SavedCase& c = GetParam();
  prefs.SetInt(c.key, c.saved);
  if (c.alsoKey != nullptr) prefs.SetInt(c.alsoKey, c.alsoSaved);
  log.Clear();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(c.read(), c.reads) << "read " << i + 1;
  EXPECT_EQ(prefs.GetInt(c.key), c.saved) << "reading never writes";
  std::vector<std::string> errors;
  for (const eng::LogLine& line : log.Lines()) {
    if (line.level == eng::ELogLevel::Error) errors.push_back(line.message);
  }
  EXPECT_EQ(errors, c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error});
}

INSTANTIATE_TEST_SUITE_P(Game, SavedValues, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<SavedCase>& rInfo) { return std::string(rInfo.param.name); });

// The store keeps whole numbers only: a file whose value column holds text for one key was written by
// something else, so the file is moved aside whole (kept, never overwritten) with one error line, and
// the game starts from the safe values of a new save.
TEST(SavedText, ATextValueSetsTheFileAsideWithOneLineAndTheGameReadsSafeValues) {
  testsupport::TempFolder folder{"tailor-saved-text"};
  const std::filesystem::path file = folder / "prefs.sqlite3";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "PRAGMA user_version=1; CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                         "INSERT INTO prefs VALUES('GameLevel', 4), ('PlayerMoney', 'lots');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  eng::Log::SetConsoleEnabled(false);
  eng::LogCapture log;
  auto store = eng::SqlitePrefsStore::Open(file);
  GameData::Bind(store.get());
  EXPECT_EQ(GameData::PlayerMoney(), 0);
  EXPECT_EQ(GameData::CurGameLevel(), 0);
  GameData::Bind(nullptr);
  ASSERT_EQ(log.Count(eng::ELogLevel::Error), 1);
  EXPECT_NE(log.Lines()[0].message.find("key 'PlayerMoney' holds 'lots', which is not a whole number"), std::string::npos)
      << log.Lines()[0].message;
  int asides = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    asides += entry.path().filename().string().rfind("prefs.sqlite3.corrupt-", 0) == 0 ? 1 : 0;
  }
  EXPECT_EQ(asides, 1);
}

}  // namespace
}  // namespace gametest
