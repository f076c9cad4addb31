// The level table "GameData/AllLevelsInfo": the shipped one, its faults (each one error line naming
// the file, the place and the reason, losing nothing that can be kept), the shop reporting a broken
// table once however often it reads it, and the level scenes' level manager holding its rows.
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/resources_store.h"
#include "engine/scene3d/material.h"
#include "game_flow/level_info.h"
#include "game_types.h"
#include "home_stage_fixture.h"
#include "scratch_folder.h"
#include "world_fixture.h"

namespace gametest {
namespace {

using LevelTable = enginetest::WorldTest;

TEST_F(LevelTable, TheShippedTableHasAnOutfitOfItsOwnAndARollCountForEachLevel) {
  RegisterGameTypes();
  eng::ResourcesStore store(world, TAILOR_ASSETS_DIR);
  const auto table = AllLevelsInfo::Read(store, AllLevelsInfo::kPath);
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->Infos().size(), static_cast<size_t>(GameData::MaxGameLevel));
  std::set<std::string> sprites;
  for (const LevelInfo& row : table->Infos()) {
    ASSERT_NE(row.targetSprite, nullptr);
    EXPECT_NE(row.targetSprite, eng::PlaceholderTexture());
    sprites.insert(row.targetSprite->Path());
    EXPECT_GE(row.clothAmount, 1);
  }
  EXPECT_EQ(sprites.size(), table->Infos().size());
  EXPECT_EQ(table->Row(30), nullptr);
  EXPECT_EQ(table->Row(-1), nullptr);
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

std::string Rows(int rCount, int rBadRow = -1, const std::string& rBadValue = "") {
  std::string rows;
  for (int i = 0; i < rCount; ++i) {
    rows += i == 0 ? "" : ",";
    rows += i == rBadRow ? rBadValue : R"({"targetSprite": "Sprites/Good", "clothAmount": 3})";
  }
  return R"({"mInfos": [)" + rows + "]}";
}

struct BadTable {
  const char* name;
  std::string document;
  const char* line;  // what the one error line says after the file name
  bool kept;         // the table still serves (the fault is local)
  int rows;
};

class LevelTableFaults : public LevelTable, public ::testing::WithParamInterface<BadTable> {};

TEST_P(LevelTableFaults, AreOneErrorLineNamingTheFileAndThePlace) {
  const BadTable c = GetParam();
  RegisterGameTypes();
  testsupport::TempFolder folder("tailor-level-table");
  std::filesystem::create_directories(folder / "Sprites");
  std::filesystem::copy_file(std::filesystem::path(TAILOR_ASSETS_DIR) / "Sprites/Garments/ScarfRed.png", folder / "Sprites/Good.png");
  std::filesystem::create_directories(folder / "GameData");
  std::ofstream(folder / "GameData/AllLevelsInfo.json") << c.document;

  eng::ResourcesStore store(world, folder.Path());
  const auto table = AllLevelsInfo::Read(store, AllLevelsInfo::kPath);
  ASSERT_EQ(log.Count(eng::ELogLevel::Error), 1);
  const std::string& line = log.Lines()[0].message;
  EXPECT_NE(line.find("GameData/AllLevelsInfo.json: " + std::string(c.line)), std::string::npos) << line;
  ASSERT_EQ(table != nullptr, c.kept) << line;
  if (table == nullptr) return;
  ASSERT_EQ(static_cast<int>(table->Infos().size()), c.rows);
  int placeholders = 0;
  for (const LevelInfo& row : table->Infos()) placeholders += row.targetSprite == eng::PlaceholderTexture() ? 1 : 0;
  EXPECT_LE(placeholders, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Game, LevelTableFaults,
    ::testing::Values(
        BadTable{"TwelveRows", Rows(12), "/mInfos: 12 rows, the game needs one for each of its 30 levels", true, 12},
        BadTable{"MissingSprite", Rows(30, 3, R"({"targetSprite": "Sprites/Lost", "clothAmount": 2})"),
                 "/mInfos/3/targetSprite: ", true, 30},
        BadTable{"NoRollToSpread", Rows(30, 5, R"({"targetSprite": "Sprites/Good", "clothAmount": 0})"),
                 "/mInfos/5/clothAmount: clothAmount must be 1 or more, got 0", false, 0},
        BadTable{"RowWithoutRollCount", Rows(30, 2, R"({"targetSprite": "Sprites/Good"})"), "/mInfos/2", false, 0},
        BadTable{"SpriteNotAPath", Rows(30, 7, R"({"targetSprite": 4, "clothAmount": 2})"),
                 "/mInfos/7/targetSprite: expected a resources path of a sprite, got a number", false, 0},
        BadTable{"UnknownField", R"({"mInfos": [], "levels": 3})", "/levels: unknown field 'levels'", false, 0},
        BadTable{"RowsNotAnArray", R"({"mInfos": 30})", "/mInfos: expected an array", false, 0},
        BadTable{"NotAnObject", "[1, 2]", "(root): expected an object", false, 0},
        BadTable{"BrokenJson", R"({"mInfos": [)", "line ", false, 0}),
    [](const ::testing::TestParamInfo<BadTable>& rInfo) { return std::string(rInfo.param.name); });

TEST_F(LevelTable, AMissingSpriteNamesTheFileItLookedFor) {
  RegisterGameTypes();
  testsupport::TempFolder folder("tailor-level-table");
  std::filesystem::create_directories(folder / "GameData");
  std::ofstream(folder / "GameData/AllLevelsInfo.json") << Rows(30, 0, R"({"targetSprite": "Sprites/Lost", "clothAmount": 2})");
  eng::ResourcesStore store(world, folder.Path());
  AllLevelsInfo::Read(store, AllLevelsInfo::kPath);
  // Every row but the broken one names a sprite that is not there either: one line each.
  ASSERT_EQ(log.Count(eng::ELogLevel::Error), 30);
  EXPECT_NE(log.Lines()[0].message.find("Sprites/Lost"), std::string::npos) << log.Lines()[0].message;
  EXPECT_NE(log.Lines()[0].message.find("magenta placeholder"), std::string::npos) << log.Lines()[0].message;
}

// The client, its bubble and the level manager each read the table; a short one is said once a run,
// and the levels past its end show the placeholder while the shop plays on. A level refuses to be
// played on a short table (its finish test would have no row): the player is back in the shop.
TEST_F(HomeStageTest, AShortLevelTableIsReportedOnceAndItsMissingLevelsShowThePlaceholder) {
  nlohmann::json table = ReadAsset("GameData/AllLevelsInfo.json");
  table["mInfos"].erase(table["mInfos"].begin() + 12, table["mInfos"].end());
  WriteAsset("GameData/AllLevelsInfo.json", table.dump());
  prefs.SetInt("GameLevel", 20);
  StartGame();
  RunSeconds(2.0);
  ASSERT_NE(Bubble(), nullptr);
  EXPECT_EQ(Bubble()->Icon->GetSprite(), eng::PlaceholderTexture());
  EXPECT_EQ(CurClient()->modelSprite->GetSprite(), eng::PlaceholderTexture());
  GameManager::Instance()->GameStart();
  ASSERT_TRUE(RunUntil("scene_loaded", "scene", "21"));
  Frame();
  ASSERT_NE(LevelManager::Instance(), nullptr);
  EXPECT_EQ(LevelManager::Instance()->AllLevelInfos().size(), 12u);
  ASSERT_TRUE(RunUntil("scene_loaded", "scene", "HomeScene"));
  EXPECT_EQ(GameManager::Instance()->CurStatus(), EGameStatus::Begin);
  std::vector<std::string> errors;
  bool backToTheShop = false;
  for (const eng::LogLine& line : log.Lines()) {
    if (line.level == eng::ELogLevel::Error) errors.push_back(line.message);
    // What the game does about it is information: the table's lines above said what is wrong.
    if (line.level == eng::ELogLevel::Info && line.message.find("the level scene '21' could not be loaded") != std::string::npos) {
      backToTheShop = true;
    }
  }
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("AllLevelsInfo.json: /mInfos: 12 rows"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("has 12 rows; the game needs one for each of its 30 levels"), std::string::npos) << errors[1];
  EXPECT_TRUE(backToTheShop);
}

TEST_F(HomeStageTest, LevelScenesHoldTheLevelTableRows) {
  prefs.SetInt("GameLevel", 7);
  StartGame();
  GameManager::Instance()->GameStart();
  ASSERT_TRUE(RunUntil("scene_loaded", "scene", "8"));
  Frame();
  ASSERT_NE(LevelManager::Instance(), nullptr);
  ASSERT_EQ(LevelManager::Instance()->AllLevelInfos().size(), 30u);
  EXPECT_EQ(LevelManager::Instance()->AllLevelInfos()[7].targetSprite->Path(), OutfitOfRow(7));
}

}  // namespace
}  // namespace gametest
