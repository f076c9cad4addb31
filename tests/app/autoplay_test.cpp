// The built-in player: the real program plays levels of 2 to 6 rolls headless through its taps, one
// progress line each, and visits the store now and then; it takes back whatever pieces went on out of
// order; and it stops with one clear line on a level that refuses itself, a level taps cannot
// finish, and a shop it cannot get through.
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/autoplay.h"
#include "app/headless_run.h"
#include "app_test_support.h"
#include "cloth_gameplay/cloth_roll.h"
#include "cloth_gameplay/player_controller.h"
#include "game/game_flow_fixture.h"

namespace apptest {
namespace {

class Autoplay : public ::testing::Test {
 protected:
  ProcessResult Play(std::vector<std::string> rExtra, const std::filesystem::path& rAssets = TAILOR_ASSETS_DIR) {
    std::vector<std::string> arguments = {"--headless", "--autoplay", "--seed", "5", "--assets", rAssets.string(),
                                          "--data-dir", (scratch / "data").string(), "--trace", (scratch / "trace.jsonl").string()};
    arguments.insert(arguments.end(), rExtra.begin(), rExtra.end());
    return RunTailor(arguments, scratch.Path());
  }
  int Count(const char* rEvent, const char* rField, const char* rValue) {
    int count = 0;
    for (const nlohmann::json& line : ReadTrace(scratch / "trace.jsonl")) {
      if (line["event"] == rEvent && line.contains(rField) && line[rField] == rValue) ++count;
    }
    return count;
  }
  std::filesystem::path ChangedAssets(const std::string& rFile, const std::string& rFrom, const std::string& rTo) {
    const std::filesystem::path copy = scratch / "assets";
    if (!std::filesystem::exists(copy)) std::filesystem::copy(TAILOR_ASSETS_DIR, copy, std::filesystem::copy_options::recursive);
    std::string text = ReadFile(copy / rFile);
    const size_t at = text.find(rFrom);
    EXPECT_NE(at, std::string::npos) << rFrom;
    if (at != std::string::npos) text.replace(at, rFrom.size(), rTo);
    WriteFile(copy / rFile, text);
    return copy;
  }

  TempFolder scratch;
};

struct LevelCase {
  int counter;   // --start-level
  int rolls;     // clothAmount of the shipped row: what must lie open
};

class AutoplayLevels : public Autoplay, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(AutoplayLevels, PlaysTheLevelThroughTapsToTheFinishAndReportsIt) {
  const LevelCase c = GetParam();
  const ProcessResult result = Play({"--levels", "1", "--start-level", std::to_string(c.counter)});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::string line = "autoplay: level " + std::to_string(c.counter + 1) + " complete: ";
  ASSERT_NE(result.out.find(line), std::string::npos) << result.out;
  EXPECT_EQ(result.err.find("[error]"), std::string::npos) << result.err;
  EXPECT_EQ(Count("status", "status", "Complete"), 1);
  EXPECT_EQ(Count("play_state", "state", "ClothSpread"), c.rolls);
  EXPECT_EQ(Count("play_state", "state", "ClothShrink"), 0);
  EXPECT_EQ(Count("play_state", "state", "Focus"), 1);  // it looked at the paper once
  EXPECT_EQ(Count("analytics", "status", "complete"), 1);
  // The level's sounds: each roll unrolls and settles once, the finish once.
  EXPECT_EQ(Count("sound", "name", "Unroll"), c.rolls);
  EXPECT_EQ(Count("sound", "name", "Settle"), c.rolls);
  EXPECT_EQ(Count("sound", "name", "RollBack"), 0);
  EXPECT_EQ(Count("sound", "name", "Finish"), 1);
  // "N presses": the start button is the shop's, the level's own are the paper (twice) and the rolls.
  const size_t at = result.out.find(line) + line.size();
  EXPECT_EQ(std::stoi(result.out.substr(at)), c.rolls + 2) << result.out;
}

INSTANTIATE_TEST_SUITE_P(App, AutoplayLevels,
                         ::testing::Values(LevelCase{0, 2}, LevelCase{7, 4}, LevelCase{13, 4}, LevelCase{19, 5}, LevelCase{29, 5}, LevelCase{24, 6}));

// Past the level: the hand-over, the reward panel (the bonus after odd levels, the plain reward after
// even ones), the next client, and on. The fourth level fills the prize gauge, so its hand-over offers
// the prize instead; the run stops as the fifth level completes, before its hand-over.
TEST_F(Autoplay, PlaysThroughTheShopsRewardToTheNextLevels) {
  const ProcessResult result = Play({"--levels", "5"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  for (int level = 1; level <= 5; ++level) {
    EXPECT_NE(result.out.find("autoplay: level " + std::to_string(level) + " complete"), std::string::npos) << result.out;
  }
  EXPECT_EQ(result.err.find("[error]"), std::string::npos) << result.err;
  EXPECT_EQ(Count("analytics", "status", "complete"), 5);
  EXPECT_EQ(Count("view_opened", "table", "GameCompletePanel"), 4);
  EXPECT_EQ(Count("click", "path", "GameCompletePanel/MultipleRVBtn"), 2);
  EXPECT_EQ(Count("click", "path", "GameCompletePanel/NextBtn"), 2);  // level 2, and level 4 after its prize
  EXPECT_EQ(Count("click", "path", "GameCompletePanel/OpenPrizeBtn"), 1);
  EXPECT_EQ(Count("click", "path", "PrizePanel/CollectBtn"), 1);
  EXPECT_EQ(Count("sound", "name", "Coin"), 2);  // the two bonus flights landing
}

// From a fresh data folder through 31 levels: analytics start and complete "Level_1" to "Level_31" in
// order, scene "1" again at counter 30, no error line; the player visited the store now and then and
// bought random unlocks; the saved coins are the rewards paid less what the store charged, each
// change of the coins the reward or the charge of the press before it; a second run on the same
// folder starts at the saved level with the saved coins.
TEST_F(Autoplay, ThirtyOneLevelsFromAFreshSaveAndOnFromWhereItStopped) {
  const ProcessResult first = Play({"--levels", "31"});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(first.err.find("[error]"), std::string::npos) << first.err;
  std::vector<std::string> analytics;
  std::vector<std::string> levelScenes;
  int coins = 0;
  int rewards = 0;
  int charged = 0;
  int purchases = 0;
  int storeVisits = 0;
  std::string lastClick;
  bool expectUnlock = false;
  for (const nlohmann::json& line : ReadTrace(scratch / "trace.jsonl")) {
    if (line["event"] == "analytics") analytics.push_back(std::string(line["status"]) + " " + std::string(line["name"]));
    if (line["event"] == "scene_loaded" && line["scene"] != "HomeScene" && line["scene"] != "Boot") levelScenes.push_back(line["scene"]);
    if (line["event"] == "click") lastClick = line["path"];
    if (line["event"] == "view_opened" && line["table"] == "StorePanel") ++storeVisits;
    if (line["event"] != "prefs") continue;
    const std::string key = line["key"];
    if (expectUnlock) {
      // The store saves the skin it unlocks right after its charge.
      EXPECT_EQ(key.rfind("Skin", 0), 0u) << key;
      EXPECT_EQ(line["value"], 1);
      expectUnlock = false;
    }
    if (key != "PlayerMoney") continue;
    const int value = line["value"];
    const int change = value - coins;
    coins = value;
    if (change < 0) {
      EXPECT_EQ(lastClick, "StorePanel/Main/BG/RandomUnlockBtn");
      EXPECT_EQ(change, -150);
      charged -= change;
      ++purchases;
      expectUnlock = true;
      continue;
    }
    rewards += change;
    // The plain reward; the bonus, 20 times the multiplier where the bar stopped; the prize's coins
    // once every skin is the player's.
    if (lastClick == "GameCompletePanel/NextBtn") {
      EXPECT_EQ(change, 20);
    } else if (lastClick == "GameCompletePanel/MultipleRVBtn") {
      EXPECT_TRUE(change == 40 || change == 60 || change == 100 || change == 160) << change;
    } else {
      EXPECT_EQ(lastClick, "GameCompletePanel/OpenPrizeBtn") << change;
      EXPECT_EQ(change, 150);
    }
  }
  std::vector<std::string> expected;
  for (int level = 1; level <= 31; ++level) {
    expected.push_back("start Level_" + std::to_string(level));
    expected.push_back("complete Level_" + std::to_string(level));
  }
  EXPECT_EQ(analytics, expected);
  ASSERT_EQ(levelScenes.size(), 31u);
  EXPECT_EQ(levelScenes[29], "30");
  EXPECT_EQ(levelScenes[30], "1");  // counter 30 plays scene "1" again
  EXPECT_GT(rewards, 30 * 20);      // at least the plain reward of the 30 paid levels
  EXPECT_EQ(coins, rewards - charged);
  // A visit every third day, from day 4 on; a line for each, and the coins it names are the store's.
  EXPECT_EQ(storeVisits, 10);
  EXPECT_GE(purchases, 3);
  size_t bought = 0;
  for (size_t at = first.out.find("bought a random unlock for 150 coins"); at != std::string::npos;
       at = first.out.find("bought a random unlock for 150 coins", at + 1)) {
    ++bought;
  }
  EXPECT_EQ(bought, static_cast<size_t>(purchases)) << first.out;
  size_t visits = 0;
  for (size_t at = first.out.find("autoplay: store on day "); at != std::string::npos; at = first.out.find("autoplay: store on day ", at + 1)) {
    ++visits;
  }
  EXPECT_EQ(visits, static_cast<size_t>(storeVisits)) << first.out;
  EXPECT_NE(first.out.find("day 31, coins " + std::to_string(coins)), std::string::npos) << first.out;

  const ProcessResult second = Play({"--levels", "1"});
  ASSERT_EQ(second.exitCode, 0) << second.err;
  // Level 31 was completed and the run stopped before its reward: the counter still names it.
  EXPECT_NE(second.out.find("autoplay: level 31 complete"), std::string::npos) << second.out;
  EXPECT_NE(second.out.find("day 31, coins " + std::to_string(coins)), std::string::npos) << second.out;
}

TEST_F(Autoplay, ALevelThatRefusesItselfStopsThePlayer) {
  const auto assets = ChangedAssets("Scenes/1.json", R"({ "template": "Templates/LevelRig", "name": "Level1",
      "override": [)",
                                    R"({ "template": "Templates/LevelRig", "name": "Level1",
      "override": [ { "path": "Managers", "component": "PlayerController", "cover": null },)");
  const ProcessResult result = Play({"--levels", "1"}, assets);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("has no cover"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("autoplay: level 1 was refused (see the errors above)"), std::string::npos) << result.err;
  EXPECT_EQ(Count("play_state", "state", "ClothSpread"), 0);
}

TEST_F(Autoplay, ALevelAskingForMoreRollsThanItHasStopsThePlayerWithTheCounts) {
  const auto assets = ChangedAssets("GameData/AllLevelsInfo.json", R"("clothAmount": 2)", R"("clothAmount": 5)");
  const ProcessResult result = Play({"--levels", "1"}, assets);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("autoplay: level 1 asks for 5 spread rolls and has 2: taps cannot finish it"), std::string::npos)
      << result.err;
}

// In the program's own process: a level whose pieces went on in the wrong order before the player
// took over. It takes the lower piece back off and spreads both in order. The first level's two
// pieces meet at a seam; here its data says the stripes lie on the band, so their order matters.
class AutoplayTakesOver : public gametest::GameFlowTest {};

TEST_F(AutoplayTakesOver, APieceOpenedTooEarlyComesBackOffAndTheLevelIsFinishedInOrder) {
  TempFolder scratch;
  const std::filesystem::path copy = scratch / "assets";
  std::filesystem::copy(TAILOR_ASSETS_DIR, copy, std::filesystem::copy_options::recursive);
  std::string level = ReadFile(copy / "Scenes/1.json");
  const std::string from = R"("length": 10, "width": 20, "HigherClothes": [])";
  ASSERT_NE(level.find(from), std::string::npos);
  level.replace(level.find(from), from.size(), R"("length": 10, "width": 20, "HigherClothes": [{ "ref": "../Stripes" }])");
  WriteFile(copy / "Scenes/1.json", level);
  assets = copy;
  StartGame();
  GameManager::Instance()->GameStart();
  ASSERT_TRUE(RunUntil("view_opened", "table", "GamingPanel"));
  Frames(2);
  ClothRoll& back = *world.FindObject("Rolls/Band")->GetComponent<ClothRoll>();
  ClothRoll& bodice = *world.FindObject("Rolls/Stripes")->GetComponent<ClothRoll>();
  ASSERT_TRUE(back.ListsAbove(&bodice));  // the stripes lie on the band
  const auto press = [this](const ClothRoll& rRoll) {
    const glm::vec3 point = eng::Camera::Main(world)->WorldToScreenPoint(rRoll.PickCollider()->WorldCenter());
    driver.QueueTap(point.x, world.ScreenSize().y - point.y);
    Frames(2);
    ASSERT_TRUE(RunUntil("play_state", "state", "Normal"));
  };
  press(bodice);
  press(back);  // out of order: no finish
  ASSERT_FALSE(PlayerController::Instance()->FinishStarted());
  app::RunControl control;
  std::ostringstream out;
  world.Systems().Ensure<app::AutoPlayer>(driver, control, out, std::optional<int>(1));
  for (int i = 0; i < 1200 && !control.QuitRequested(); ++i) Frame();
  EXPECT_TRUE(control.QuitRequested());
  EXPECT_EQ(control.ExitCode(), 0);
  EXPECT_NE(out.str().find("autoplay: level 1 complete"), std::string::npos) << out.str();
  // Both pieces came back off (the back first: it was opened last), then went on in order.
  EXPECT_EQ(Count("play_state", "state", "ClothShrink"), 2);
  EXPECT_EQ(Count("play_state", "state", "ClothSpread"), 4);
  EXPECT_EQ(Count("status", "status", "Complete"), 1);
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

// Shipped levels with three or four pieces spread out of order before the player takes over: it takes
// back off exactly the pieces that cannot stay, in an order the game allows (the game refuses any
// other: a refused press would show as a missing roll-back), and spreads the rest in layering order
// to the finish.
struct OutOfOrderCase {
  const char* name;
  int level;
  std::vector<std::string> pressed;   // spread before the player takes over, in that order
  std::vector<std::string> takenBack;  // what comes back off, in order
  int spreadAfter;                     // spreads the player makes
};

void PrintTo(const OutOfOrderCase& rCase, std::ostream* rOut) { *rOut << rCase.name; }

class AutoplayRecovers : public gametest::GameFlowTest, public ::testing::WithParamInterface<OutOfOrderCase> {};

TEST_P(AutoplayRecovers, TakesBackWhatBlocksTheFinishInAnAllowedOrderAndFinishes) {
  const OutOfOrderCase& c = GetParam();
  prefs.SetInt("GameLevel", c.level - 1);
  StartGame();
  GameManager::Instance()->GameStart();
  ASSERT_TRUE(RunUntil("view_opened", "table", "GamingPanel"));
  Frames(2);
  ASSERT_EQ(world.ActiveSceneName(), std::to_string(c.level));
  std::map<std::string, ClothRoll*> rolls;
  for (const auto& child : world.FindObject("Rolls")->Children()) rolls[child->Name()] = child->GetComponent<ClothRoll>();
  for (const std::string& name : c.pressed) {
    ClothRoll& roll = *rolls.at(name);
    const glm::vec3 point = eng::Camera::Main(world)->WorldToScreenPoint(roll.PickCollider()->WorldCenter());
    driver.QueueTap(point.x, world.ScreenSize().y - point.y);
    Frames(2);
    ASSERT_TRUE(roll.isOpen) << name << " was not spread by its press";
    ASSERT_TRUE(RunUntil("play_state", "state", "Normal")) << name;
  }
  const int spreadBefore = Count("play_state", "state", "ClothSpread");
  app::RunControl control;
  std::ostringstream out;
  world.Systems().Ensure<app::AutoPlayer>(driver, control, out, std::optional<int>(1));
  // Each frame: which rolls closed since the last one.
  std::map<std::string, bool> wasOpen;
  for (const auto& [name, roll] : rolls) wasOpen[name] = roll->isOpen;
  std::vector<std::string> closed;
  for (int i = 0; i < 3000 && !control.QuitRequested(); ++i) {
    Frame();
    if (!world.FindObject("Rolls")) continue;  // the level is over: back in the shop
    for (const auto& [name, roll] : rolls) {
      if (wasOpen[name] && !roll->isOpen) closed.push_back(name);
      wasOpen[name] = roll->isOpen;
    }
  }
  ASSERT_TRUE(control.QuitRequested());
  EXPECT_EQ(control.ExitCode(), 0) << log.Count(eng::ELogLevel::Error);
  EXPECT_NE(out.str().find("autoplay: level " + std::to_string(c.level) + " complete"), std::string::npos) << out.str();
  EXPECT_EQ(closed, c.takenBack);
  EXPECT_EQ(Count("play_state", "state", "ClothShrink"), static_cast<int>(c.takenBack.size()));
  EXPECT_EQ(Count("play_state", "state", "ClothSpread") - spreadBefore, c.spreadAfter);
  EXPECT_EQ(Count("status", "status", "Complete"), 1);
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(
    App, AutoplayRecovers,
    ::testing::Values(
        // The hood went on right and stays; the band and the pocket lie on the closed body, the cuffs
        // on the closed sleeves: all three come off and go on again after what lies under them.
        OutOfOrderCase{"hoodie", 28, {"Hood", "Band", "Pocket", "Cuffs"}, {"Cuffs", "Pocket", "Band"}, 5},
        // The belt lies under the bow, which went on before it: the belt comes off first.
        OutOfOrderCase{"dress", 26, {"Collar", "Bow", "Belt"}, {"Belt", "Bow", "Collar"}, 6},
        // Four too early, the collar lying on the placket opened after it: the placket comes off
        // before the collar can.
        OutOfOrderCase{"shirt", 25, {"Cuffs", "Collar", "Placket", "Pocket"}, {"Pocket", "Placket", "Collar", "Cuffs"}, 6}),
    [](const ::testing::TestParamInfo<OutOfOrderCase>& rInfo) { return std::string(rInfo.param.name); });

}  // namespace
}  // namespace apptest
