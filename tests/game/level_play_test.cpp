// Levels in the whole game, headless: the first shipped level played by presses through the camera
// from the first press to GameComplete and back to the shop; the finish reported once whatever
// presses and debug calls follow it; level data the game cannot play refused when the level loads,
// with the player back in the shop; and every shipped level checked and finishable.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "cloth_gameplay/cloth_layering.h"
#include "cloth_gameplay/cloth_roll.h"
#include "cloth_gameplay/player_controller.h"
#include "engine/physics/physics.h"
#include "game_flow/game_data.h"
#include "game_flow/level_info.h"
#include "game_flow/ui_manager.h"
#include "game_flow_fixture.h"
#include "scratch_folder.h"
#include "ui_framework/ov_controller.h"

namespace gametest {
namespace {

namespace fs = std::filesystem;

class LevelPlay : public GameFlowTest {
 protected:
  // From the shop into the level of the current counter, until the mask has opened again.
  void EnterLevel() {
    GameManager::Instance()->GameStart();
    ASSERT_TRUE(RunUntil("scene_loaded"));
    ASSERT_TRUE(RunUntil("view_opened", "table", "GamingPanel"));
    Frames(2);  // the mask's last frame goes
  }
  ClothRoll& Roll(const std::string& rName) {
    eng::SceneObject* object = world.FindObject("Rolls/" + rName);
    EXPECT_NE(object, nullptr) << rName;
    return *object->GetComponent<ClothRoll>();
  }
  // A tap at the screen point of the roll's collider centre, as a person aims at it.
  void Press(const ClothRoll& rRoll) {
    const eng::Camera* camera = eng::Camera::Main(world);
    const glm::vec3 point = camera->WorldToScreenPoint(rRoll.PickCollider()->WorldCenter());
    driver.QueueTap(point.x, world.ScreenSize().y - point.y);
    Frames(2);
  }
  bool RunUntilPlayState(const char* rState) { return RunUntil("play_state", "state", rState); }
  bool IsOpen(const char* rTable) {
    OV_Controller* controller = UIManager::Instance();
    if (controller == nullptr) return false;
    for (OV_AbstractView* view : controller->ViewPool()) {
      if (view->VIEWTABLE == rTable && view->isOpen) return true;
    }
    return false;
  }
  int Lines(eng::ELogLevel rLevel, const std::string& rText) const {
    int count = 0;
    for (const eng::LogLine& line : log.Lines()) {
      count += line.level == rLevel && line.message.find(rText) != std::string::npos ? 1 : 0;
    }
    return count;
  }
  int Errors(const std::string& rText) const { return Lines(eng::ELogLevel::Error, rText); }
  int CompleteEvents() const {
    int count = 0;
    for (const nlohmann::json& line : AnalyticsLines()) count += line["status"] == "complete" ? 1 : 0;
    return count;
  }
};

TEST_F(LevelPlay, TheFirstLevelIsPlayedByPressesThroughTheCameraToGameCompleteAndTheShop) {
  StartGame();
  EnterLevel();
  ASSERT_EQ(world.ActiveSceneName(), "1");
  ClothRoll& back = Roll("Band");
  ClothRoll& bodice = Roll("Stripes");
  // The first level teaches the press: its two pieces meet at a seam, so either may go first.
  ASSERT_FALSE(back.ListsAbove(&bodice));
  ASSERT_FALSE(bodice.ListsAbove(&back));
  Press(back);
  EXPECT_TRUE(back.isOpen);
  ASSERT_TRUE(RunUntilPlayState("Normal"));
  Press(bodice);
  ASSERT_TRUE(RunUntilPlayState("None"));
  const int64_t finishedAt = world.GetTime().frameCount;
  ASSERT_TRUE(RunUntil("status", "status", "Complete"));
  // 2 s from the last spread settling to GameComplete (whole frames of 1/60 s).
  EXPECT_NEAR(static_cast<double>(world.GetTime().frameCount - finishedAt) / 60.0, 2.0, 1.0 / 60.0 + 1e-9);
  ASSERT_TRUE(RunUntil("scene_loaded", "scene", "HomeScene"));
  EXPECT_EQ(CompleteEvents(), 1);
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), Errors("GameCompletePanel"));  // the reward panel is another folder's
}

TEST_F(LevelPlay, AfterTheFinishStartedNeitherPressesNorFinishDIYReportTheLevelAgain) {
  StartGame();
  EnterLevel();
  ClothRoll& back = Roll("Band");
  ClothRoll& bodice = Roll("Stripes");
  Press(back);
  ASSERT_TRUE(RunUntilPlayState("Normal"));
  Press(bodice);
  ASSERT_TRUE(RunUntilPlayState("None"));
  PlayerController& controller = *PlayerController::Instance();
  controller.FinishDIY();
  Press(back);
  Press(bodice);
  controller.FinishDIY();
  ASSERT_TRUE(RunUntil("scene_loaded", "scene", "HomeScene"));
  EXPECT_EQ(Count("status", "status", "Complete"), 1);
  EXPECT_EQ(CompleteEvents(), 1);
}

// --- levels the game cannot play ---

fs::path ChangedAssets(const fs::path& rFolder, const std::map<std::string, std::string>& rChanges) {
  const fs::path copy = rFolder / "assets";
  fs::copy(TAILOR_ASSETS_DIR, copy, fs::copy_options::recursive);
  for (const auto& [file, text] : rChanges) {
    fs::create_directories((copy / file).parent_path());
    std::ofstream(copy / file, std::ios::binary | std::ios::trunc) << text;
  }
  return copy;
}

// The first level's document with one more root object or with one override changed.
std::string LevelOneWith(const std::string& rFrom, const std::string& rTo) {
  std::ifstream in(fs::path(TAILOR_ASSETS_DIR) / "Scenes/1.json");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t at = text.find(rFrom);
  EXPECT_NE(at, std::string::npos) << rFrom;
  if (at != std::string::npos) text.replace(at, rFrom.size(), rTo);
  return text;
}

struct RefusedLevel {
  const char* name;
  std::string document;  // Scenes/1.json
  const char* line;      // the line that names what is wrong
  int faults = 1;        // lines of the level's own, before the game manager's
};

void PrintTo(const RefusedLevel& rCase, std::ostream* rOut) { *rOut << rCase.name; }

class RefusedLevels : public LevelPlay, public ::testing::WithParamInterface<RefusedLevel> {};

TEST_P(RefusedLevels, AreRefusedWithOneLineAndThePlayerIsBackInTheShopAndCanGoOn) {
  const RefusedLevel& c = GetParam();
  testsupport::TempFolder folder("tailor-level");
  assets = ChangedAssets(folder.Path(), {{"Scenes/1.json", c.document}});
  StartGame();
  GameManager::Instance()->GameStart();
  ASSERT_TRUE(RunUntil("scene_loaded", "scene", "1"));
  ASSERT_TRUE(RunUntil("scene_loaded", "scene", "HomeScene"));
  Frames(120);
  EXPECT_EQ(GameManager::Instance()->CurStatus(), EGameStatus::Begin);
  EXPECT_TRUE(IsOpen("BeginPanel"));
  EXPECT_FALSE(IsOpen("GamingPanel"));
  EXPECT_EQ(Errors(c.line), 1);
  // The loader's lines say what is wrong; the game manager's going back to the shop is information.
  EXPECT_EQ(Lines(eng::ELogLevel::Info, "GameManager: the level scene '1' could not be loaded"), 1);
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), c.faults);
  EXPECT_EQ(CompleteEvents(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Game, RefusedLevels,
    ::testing::Values(
        RefusedLevel{"a Cloth collider without a roll",
                     LevelOneWith(R"({ "name": "Rolls",)", R"({ "name": "Stray", "layer": 8, "components": [ { "type": "BoxCollider" } ] },
    { "name": "Rolls",)"),
                     "level '1': 'Stray' has a collider on the layer \"Cloth\" but no ClothRoll"},
        RefusedLevel{"a sheet shorter than its roll",
                     LevelOneWith(R"({ "path": "", "component": "ClothMeshCreate", "length": 10, "width": 20 })",
                                  R"({ "path": "", "component": "ClothMeshCreate", "length": 8, "width": 20 })"),
                     "ClothRoll 'Rolls/Band': the sheet has 9 rows, fewer than length + 1 = 11"},
        RefusedLevel{"rows of another width",
                     LevelOneWith(R"({ "path": "", "component": "ClothMeshCreate", "length": 10, "width": 20 })",
                                  R"({ "path": "", "component": "ClothMeshCreate", "length": 10, "width": 19 })"),
                     "ClothRoll 'Rolls/Band': the sheet has 220 vertices, not whole rows of width + 1 = 21"},
        RefusedLevel{"no effect",
                     LevelOneWith(R"({ "template": "Templates/LevelRig", "name": "Level1",
      "override": [)",
                                  R"({ "template": "Templates/LevelRig", "name": "Level1",
      "override": [ { "path": "Managers", "component": "PlayerController", "effect": null },)"),
                     "has no effect"},
        // The camera rig carries the camera manager too: two faults.
        RefusedLevel{"no camera",
                     LevelOneWith(R"({ "template": "Templates/LevelCamera" },)", ""),
                     "the level has no camera", 2}));

// --- the shipped levels ---

TEST_F(LevelPlay, EveryShippedLevelPassesItsCheckHasTheRollsItNeedsAndCanBeFinishedByPresses) {
  StartGame();
  const std::shared_ptr<const AllLevelsInfo> table = AllLevelsInfo::Load();
  ASSERT_NE(table, nullptr);
  for (int level = 1; level <= GameData::MaxGameLevel; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    log.Clear();
    GameData::SetCurGameLevel(level - 1);
    ASSERT_TRUE(world.LoadScene(std::to_string(level)));
    Frames(2);
    PlayerController* controller = PlayerController::Instance();
    ASSERT_NE(controller, nullptr);
    EXPECT_FALSE(controller->IsRefused());
    EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
    std::vector<ClothRoll*> rolls;
    for (eng::SceneObject* object = world.FindObject("Rolls"); object != nullptr;) {
      for (const auto& child : object->Children()) rolls.push_back(child->GetComponent<ClothRoll>());
      break;
    }
    const int amount = table->Row(level - 1)->clothAmount;
    EXPECT_GE(static_cast<int>(rolls.size()), amount);
    EXPECT_GE(rolls.size(), 2u);
    EXPECT_LE(rolls.size(), 6u);
    // Every roll can be pressed where a person aims (its centre), and that press meets no paper.
    const eng::Camera* camera = eng::Camera::Main(world);
    ASSERT_NE(camera, nullptr);
    for (const ClothRoll* roll : rolls) {
      ASSERT_NE(roll, nullptr);
      EXPECT_TRUE(roll->IsUsable()) << roll->Problem();
      const glm::vec3 screen = camera->WorldToScreenPoint(roll->PickCollider()->WorldCenter());
      const eng::Ray ray = camera->ScreenPointToRay(glm::vec2(screen));
      const auto cloth = eng::Physics::Raycast(world, ray, 1000.0f, eng::LayerMask::GetMask({"Cloth"}));
      ASSERT_TRUE(cloth.has_value());
      EXPECT_EQ(cloth->object, &roll->Owner());
      EXPECT_FALSE(eng::Physics::Raycast(world, ray, 1000.0f, eng::LayerMask::GetMask({"Paper"})).has_value());
    }
    // Some opening order of `amount` rolls passes the finish test: bottom up by HigherClothes.
    std::vector<const ClothRoll*> order;
    std::vector<const ClothRoll*> left(rolls.begin(), rolls.end());
    while (static_cast<int>(order.size()) < amount && !left.empty()) {
      const auto lowest = std::find_if(left.begin(), left.end(), [&](const ClothRoll* rRoll) {
        return std::none_of(left.begin(), left.end(), [&](const ClothRoll* rOther) { return rOther != rRoll && rOther->ListsAbove(rRoll); });
      });
      ASSERT_NE(lowest, left.end()) << "the rolls' layering has a loop";
      order.push_back(*lowest);
      left.erase(lowest);
    }
    EXPECT_TRUE(InLayeringOrder(std::span<const ClothRoll* const>(order),
                                [](const ClothRoll* rA, const ClothRoll* rB) { return rA->ListsAbove(rB); }));
    EXPECT_EQ(static_cast<int>(order.size()), amount);
  }
}

}  // namespace
}  // namespace gametest
