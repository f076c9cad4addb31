// The skin table: the shipped one and the rules a table must keep (one error line naming the file
// and the place), and the selected skin's look, kept across a relaunch of the game.
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/prefs/prefs_store.h"
#include "engine/scene3d/material.h"
#include "engine/ui/ui_sprite.h"
#include "game_flow/game_data.h"
#include "game_flow/skin_data.h"
#include "panel_test_fixture.h"
#include "scratch_folder.h"

namespace gametest {
namespace {

// Checks how the skin table loads and which look the saved selection yields, on shipped assets and
// on altered copies of them. UseTable writes a table into an assembled asset folder and switches
// the fixture to that folder, so the next SkinTable::Load or SelectedSkinLook reads the given
// text. The parameterized suites vary either that text or the saved preference keys. The last test
// drives the store panel over a preferences file on disk, which it closes and reopens to stand for
// a relaunch.
class SkinDataTest : public PanelTest {
 protected:
  // Serves rSkins (the inside of "mSkinDatas") as the skin table.
  void UseTable(const std::string& rSkins) {
    const std::filesystem::path folder = AssembleAssets({}, {});
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before UseAssets gets the folder.
    std::ofstream(folder / "Data" / "SkinData.json")
        << R"({ "name": "SkinData", "components": [{ "type": "SkinData", "mSkinDatas": [)" << rSkins << "] }] }";
    UseAssets(folder);
  }
};

TEST_F(SkinDataTest, ShippedTableFillsThreeSubPages) {
  const SkinTable table = SkinTable::Load();
  ASSERT_TRUE(table);
  const auto& skins = table.data->SkinDatas();
  EXPECT_GE(skins.size(), 13u);
  EXPECT_EQ(skins.front().index, 0);
  // Sets drop duplicates, so a set as large as the table proves the values distinct: 13 skins with
  // two sharing an icon would leave 12 paths.
  std::set<int> indices;
  std::set<std::string> materials;
  std::set<std::string> icons;
  for (const SkinAssetData& skin : skins) {
    indices.insert(skin.index);
    EXPECT_FALSE(skin.name.empty()) << skin.index;
    EXPECT_EQ(skin.color.a, 1.0f) << skin.index;
    // The cover the game lays and the store's picture of it, both generated from one fabric tile.
    ASSERT_NE(skin.material, nullptr) << skin.index;
    ASSERT_NE(skin.material->texture, nullptr) << skin.index;
    // A non-null texture is not proof enough, since the engine's placeholder is a texture too.
    EXPECT_NE(skin.material->texture, eng::PlaceholderTexture()) << skin.index;
    EXPECT_EQ(skin.material->name, "Materials/Covers/" + skin.name);
    materials.insert(skin.material->name);
    ASSERT_NE(skin.icon, nullptr) << skin.index;
    EXPECT_EQ(skin.icon->Width(), skin.icon->Height()) << "a square picture, as the store cell shows it";
    EXPECT_EQ(skin.icon->Path(), "Sprites/Skins/" + skin.name);
    icons.insert(skin.icon->Path());
  }
  EXPECT_EQ(icons.size(), skins.size());
  EXPECT_EQ(indices.size(), skins.size());
  EXPECT_EQ(materials.size(), skins.size());  // every skin changes the cloth in its own way
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

// The skins text goes between the brackets of the list, so it holds bare entries separated by
// commas. The error may be the place alone, as in NoIndex, which leaves the wording open.
struct BadTable {
  const char* name;
  const char* skins;
  const char* error;
};

class SkinDataBadTables : public SkinDataTest, public ::testing::WithParamInterface<BadTable> {};

TEST_P(SkinDataBadTables, FailWithOneLineNamingThePlace) {
  const BadTable c = GetParam();
  UseTable(c.skins);
  EXPECT_FALSE(SkinTable::Load());
  // Without a table there is no skin 0 to fall back on, so the look is empty instead of a default.
  EXPECT_FALSE(SelectedSkinLook().has_value());
  EXPECT_TRUE(log.Contains(c.error, eng::ELogLevel::Error)) << (log.Lines().empty() ? "" : log.Lines().front().message);
}

// Places count from zero and blame the later entry: in Twice the indices are 0, 3, 3, and the
// error points at entry 2. NoSkinZero has no single entry to blame, so its place stops at the
// list.
INSTANTIATE_TEST_SUITE_P(
    Game, SkinDataBadTables,
    ::testing::Values(
        BadTable{"Twice", R"({"index": 0}, {"index": 3}, {"index": 3})", "/components/0/mSkinDatas/2/index: skin index 3 is listed twice"},
        BadTable{"Negative", R"({"index": 0}, {"index": -2})", "/components/0/mSkinDatas/1/index: skin index -2 is negative"},
        BadTable{"NoSkinZero", R"({"index": 1}, {"index": 2})", "/components/0/mSkinDatas: the table has no skin 0"},
        BadTable{"NoIndex", R"({"index": 0}, {"color": "#FFFFFF"})", "/components/0/mSkinDatas/1"},
        BadTable{"BadColour", R"({"index": 0, "color": "blue"})", "/components/0/mSkinDatas/0/color"}),
    [](const ::testing::TestParamInfo<BadTable>& rInfo) { return std::string(rInfo.param.name); });

TEST_F(SkinDataTest, MissingTableSaysSo) {
  const std::filesystem::path folder = AssembleAssets({}, {});
  std::filesystem::remove(folder / "Data" / "SkinData.json");
  UseAssets(folder);
  EXPECT_FALSE(SkinTable::Load());
  EXPECT_TRUE(log.Contains("SkinData: no skin table at Data/SkinData", eng::ELogLevel::Error));
}

struct LookCase {
  int selected;
  bool unlocked;
  int shown;
};

class SelectedLook : public SkinDataTest, public ::testing::WithParamInterface<LookCase> {};

// A selection the player cannot own (a locked skin, a skin not in the table) shows skin 0's look.
TEST_P(SelectedLook, OwnedSelectionOrSkinZero) {
  const LookCase c = GetParam();
  prefs.SetInt("CurSelectSkinIndex", c.selected);
  // Being marked as owned is not enough: the case with 99 writes Skin99 as 1 and still expects
  // skin 0, because the table has no such skin.
  if (c.unlocked) prefs.SetInt("Skin" + std::to_string(c.selected), 1);
  const std::optional<SkinLook> look = SelectedSkinLook();
  ASSERT_TRUE(look.has_value());
  EXPECT_EQ(look->index, c.shown);
  const SkinTable table = SkinTable::Load();
  EXPECT_EQ(look->material, table.data->Find(c.shown)->material);
  EXPECT_EQ(look->name, table.data->Find(c.shown)->name);
  EXPECT_EQ(look->color, table.data->Find(c.shown)->color);
}

INSTANTIATE_TEST_SUITE_P(Game, SelectedLook,
                         ::testing::Values(LookCase{0, false, 0}, LookCase{5, true, 5}, LookCase{5, false, 0}, LookCase{12, true, 12},
                                           LookCase{99, true, 0}, LookCase{-1, false, 0}),
                         [](const ::testing::TestParamInfo<LookCase>& rInfo) {
                           // GoogleTest names cannot hold a minus sign, so -1 locked becomes
                           // SelectedMinus1Locked. The suffix keeps the two cases for skin 5
                           // apart, as names must be unique within the suite.
                           return "Selected" + std::string(rInfo.param.selected < 0 ? "Minus" : "") + std::to_string(std::abs(rInfo.param.selected)) +
                                  (rInfo.param.unlocked ? "Owned" : "Locked");
                         });

// The selection made in the store is the look after the next launch (the preferences file reopened).
TEST_F(SkinDataTest, SelectionMadeInTheStoreIsTheLookAfterARelaunch) {
  // Declared before the store, so it is destroyed after it and the database is closed before its
  // folder goes.
  testsupport::TempFolder folder{"tailor-skin-look"};
  auto store = eng::SqlitePrefsStore::Open(folder / "prefs.sqlite3");
  ASSERT_NE(store, nullptr);
  // Bound before the unlock and the tap, so both are written to the file and not to the fixture's
  // own preferences.
  GameData::Bind(store.get());
  GameData::UnlockSkin(4);
  ASSERT_NE(Controller().OpenViewAndCloseOther("StorePanel", true), nullptr);
  // Gives the board time to slide in, so the tap lands on the cell in its final place.
  RunSeconds(0.6);
  ASSERT_TRUE(Tap("StorePanel/Main/BG/StoreScrollPage/Group/SubPage0/Skin4/Card"));
  Controller().CloseAllView();
  Frame();

  // Closing first makes the second Open read what reached the disk. Nothing may go through
  // GameData until the next Bind, because the store it was bound to no longer exists.
  store.reset();  // the game ends
  store = eng::SqlitePrefsStore::Open(folder / "prefs.sqlite3");
  GameData::Bind(store.get());
  const std::optional<SkinLook> look = SelectedSkinLook();
  ASSERT_TRUE(look.has_value());
  EXPECT_EQ(look->index, 4);
  ASSERT_NE(look->material, nullptr);
  EXPECT_EQ(look->material->name, "Materials/Covers/Mint");
  // The local store dies with this test, so GameData goes back to the fixture's preferences before
  // that.
  GameData::Bind(&prefs);
}

}  // namespace
}  // namespace gametest
