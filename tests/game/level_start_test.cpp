// Where a level starts from and what happens when it cannot be loaded: a damaged level counter, the
// command line's start level (the launch only, never a retry), a configured start level past the
// game's bound, and a level scene that fails to load, which returns the player to the shop.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <map>
#include <string>

#include "game_flow/game_data.h"
#include "game_flow/ui_manager.h"
#include "game_flow_fixture.h"
#include "screens/view_gaming_panel.h"
#include "ui_framework/ov_controller.h"

namespace gametest {
namespace {

namespace fs = std::filesystem;

bool IsOpen(const char* rTable) {
  OV_Controller* controller = UIManager::Instance();
  if (controller == nullptr) return false;
  for (OV_AbstractView* view : controller->ViewPool()) {
    if (view->VIEWTABLE == rTable && view->isOpen) return true;
  }
  return false;
}

int LinesWith(const eng::LogCapture& rLog, eng::ELogLevel rLevel, const std::string& rText) {
  int count = 0;
  for (const eng::LogLine& line : rLog.Lines()) {
    count += line.level == rLevel && line.message.find(rText) != std::string::npos ? 1 : 0;
  }
  return count;
}

int ErrorsWith(const eng::LogCapture& rLog, const std::string& rText) { return LinesWith(rLog, eng::ELogLevel::Error, rText); }

// The shipped assets copied into rFolder with some documents replaced (path below assets/ -> text).
fs::path ChangedAssets(const fs::path& rFolder, const std::map<std::string, std::string>& rChanges) {
  const fs::path copy = rFolder / "assets";
  fs::copy(TAILOR_ASSETS_DIR, copy, fs::copy_options::recursive);
  for (const auto& [file, text] : rChanges) {
    std::ofstream out(copy / file, std::ios::binary | std::ios::trunc);
    out << text;
  }
  return copy;
}

struct DamagedCounterCase {
  int saved;
  const char* scene;
  const char* analytics;
};

class DamagedLevelCounter : public GameFlowTest, public ::testing::WithParamInterface<DamagedCounterCase> {};

// Before: a negative counter asked for scene "-4" and left the game in Gaming over the shop; one near
// the top of the int range overflowed where the day and the analytics name add 1.
TEST_P(DamagedLevelCounter, StillStartsALevelAndSaysOnceWhatItRead) {
  const DamagedCounterCase c = GetParam();
  prefs.SetInt("GameLevel", c.saved);
  StartGame();
  GameManager& manager = *GameManager::Instance();
  manager.GameStart();
  ASSERT_TRUE(RunUntil("scene_loaded", "scene", c.scene));
  ASSERT_TRUE(RunUntil("view_opened", "table", "GamingPanel"));
  EXPECT_EQ(manager.CurStatus(), EGameStatus::Gaming);
  const auto lines = AnalyticsLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["name"], c.analytics);
  EXPECT_EQ(ErrorsWith(log, "the saved level counter 'GameLevel' is " + std::to_string(c.saved)), 1);
}

INSTANTIATE_TEST_SUITE_P(Game, DamagedLevelCounter,
                         ::testing::Values(DamagedCounterCase{-4, "1", "Level_1"},
                                           DamagedCounterCase{INT_MIN, "1", "Level_1"},
                                           // 1000000 % 30 = 10: the eleventh scene
                                           DamagedCounterCase{INT_MAX, "11", "Level_1000001"},
                                           DamagedCounterCase{GameData::kMaxLevelCounter + 1, "11", "Level_1000001"}));

// --start-level sets the counter at launch. A retry restarts the game from its start-up scene, and
// must keep what was played since rather than go back to the command line's level.
TEST_F(GameFlowTest, StartLevelOverrideHoldsForTheFirstStartOnly) {
  prefs.SetInt("GameLevel", 12);
  GameManager::SetStartLevelOverride(5);
  StartGame();
  EXPECT_EQ(GameData::CurGameLevel(), 5);
  GameData::SetCurGameLevel(6);  // the next level was paid for
  GameManager::Instance()->GameStart();
  ASSERT_TRUE(RunUntil("view_opened", "table", "GamingPanel"));
  Frame();
  ViewGamingPanel* panel = UIManager::Instance()->GetViewModule<ViewGamingPanel>("GamingPanel");
  ASSERT_NE(panel, nullptr);
  panel->OnClickRetryBtn();
  ASSERT_TRUE(RunUntil("scene_loaded", "scene", "Boot"));
  ASSERT_TRUE(RunUntil("scene_loaded", "scene", "HomeScene"));
  EXPECT_EQ(GameData::CurGameLevel(), 6);
}

std::string BootWithStartLevel(const std::string& rIndex) {
  return R"({ "roots": [
    { "name": "GameManager", "components": [ { "type": "GameManager", "startSceneIndex": )" +
         rIndex + R"(, "DontDestroy": true } ] },
    { "name": "SDK", "components": [ { "type": "SDKManager" } ] },
    { "name": "UIRoot", "children": [ { "name": "Canvas", "components": [ { "type": "Canvas" } ] } ] } ] })";
}

// A configured start level is bound as --start-level is: past the highest counter it is refused, and
// the saved counter stays. Within the bound it overwrites the counter at every start, as a tester wants.
TEST_F(GameFlowTest, ConfiguredStartLevelPastTheBoundIsRefusedAndTheSavedCounterKept) {
  struct Case {
    const char* index;
    int counter;
    bool refused;
  };
  const Case cases[] = {{"2147483647", 12, true}, {"1000001", 12, true}, {"1000000", 1000000, false}, {"3", 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    testsupport::TempFolder folder("tailor-assets");
    assets = ChangedAssets(folder.Path(), {{"Scenes/Boot.json", BootWithStartLevel(c.index)}});
    prefs.SetInt("GameLevel", 12);
    log.Clear();
    StartGame();
    EXPECT_EQ(GameData::CurGameLevel(), c.counter);
    EXPECT_EQ(ErrorsWith(log, std::string("GameManager: startSceneIndex ") + c.index +
                                  " is above the highest level counter 1000000; the saved level counter is kept"),
              c.refused ? 1 : 0);
    services.reset();
    for (const auto& root : world.Roots()) world.Destroy(*root);
    Frame();
  }
}

struct FailedLevelCase {
  const char* label;
  std::map<std::string, std::string> changes;
  int counter;
  const char* scene;
  const char* loaderError;  // a part of the error that says why the scene did not load
};

void PrintTo(const FailedLevelCase& rCase, std::ostream* rOut) { *rOut << rCase.label; }

class LevelThatFailsToLoad : public GameFlowTest, public ::testing::WithParamInterface<FailedLevelCase> {};

// Before: the game stayed in status Gaming with the gaming panel over the shop, with nothing to tap.
TEST_P(LevelThatFailsToLoad, ReturnsToTheShopWithTheErrorAndThePlayerCanGoOn) {
  const FailedLevelCase& c = GetParam();
  testsupport::TempFolder folder("tailor-assets");
  assets = ChangedAssets(folder.Path(), c.changes);
  prefs.SetInt("GameLevel", c.counter);
  StartGame();
  GameManager& manager = *GameManager::Instance();
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt + 1));
    log.Clear();
    manager.GameStart();
    ASSERT_TRUE(RunUntil("status", "status", "Begin"));
    // Past the mask's whole schedule: nothing of the failed start comes back afterwards.
    Frames(120);
    EXPECT_EQ(manager.CurStatus(), EGameStatus::Begin);
    EXPECT_TRUE(IsOpen("BeginPanel"));
    EXPECT_FALSE(IsOpen("GamingPanel"));
    EXPECT_FALSE(IsOpen("SwitchMaskPanel"));
    EXPECT_EQ(world.ActiveSceneName(), "HomeScene");
    EXPECT_GE(ErrorsWith(log, c.loaderError), 1);
    EXPECT_EQ(LinesWith(log, eng::ELogLevel::Info,
                        std::string("GameManager: the level scene '") + c.scene +
                            "' could not be loaded (the error above says why); back to the shop"),
              1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Game, LevelThatFailsToLoad,
    ::testing::Values(FailedLevelCase{"BrokenDocument",
                                      {{"Scenes/1.json", R"({ "roots": [ { "name": 5 } ] })"}},
                                      0,
                                      "1",
                                      "Scenes/1.json"},
                      FailedLevelCase{"NotInTheBuildList",
                                      {{"Project.json", R"({"scenes": ["Boot", "HomeScene", "1", "2"]})"}},
                                      4,
                                      "5",
                                      "cannot load scene '5': it is not in the build list"}),
    [](const auto& rInfo) { return std::string(rInfo.param.label); });

}  // namespace
}  // namespace gametest
