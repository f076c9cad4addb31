// The selected skin in play: the shop counter's cloth and every level's work surface are dressed in
// the selected skin's cover (its material, the fabric repeating at the cover's scale), a locked or
// unknown selection shows skin 0's, a skin picked in the store shows on the counter at once, and a
// cover with nothing to lie on says so in one line.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh.h"
#include "engine/scene3d/mesh_holder.h"
#include "engine/scene3d/mesh_renderer.h"
#include "engine/scene_object.h"
#include "game_flow/game_data.h"
#include "game_flow/game_manager.h"
#include "game_flow/level_info.h"
#include "game_flow/skin_cover.h"
#include "game_flow/skin_data.h"
#include "game_flow_fixture.h"

namespace gametest {
namespace {

// The spread of a mesh's texture coordinates over its upward faces: how many times the tile repeats
// across the top (x) and along it (z).
glm::vec2 TopRepeats(const eng::Mesh& rMesh) {
  glm::vec2 low(1e9f);
  glm::vec2 high(-1e9f);
  for (int i = 0; i < rMesh.VertexCount(); ++i) {
    if (rMesh.Normals()[static_cast<size_t>(i)].y < 0.99f) continue;
    low = glm::min(low, rMesh.Uvs()[static_cast<size_t>(i)]);
    high = glm::max(high, rMesh.Uvs()[static_cast<size_t>(i)]);
  }
  return high - low;
}

struct CoverCase {
  const char* name;
  int selected;
  bool owned;
  int shown;
};

class SkinCoverInPlay : public GameFlowTest, public ::testing::WithParamInterface<CoverCase> {
 protected:
  std::string CoverOf(int rSkin) {
    const SkinTable table = SkinTable::Load();
    const SkinAssetData* skin = table ? table.data->Find(rSkin) : nullptr;
    return skin != nullptr && skin->material != nullptr ? skin->material->name : "(none)";
  }
  static std::string MaterialOf(const eng::SceneObject& rObject) {
    const eng::MeshRenderer* renderer = rObject.GetComponent<eng::MeshRenderer>();
    return renderer != nullptr ? renderer->MaterialFor(0)->name : "(no renderer)";
  }
  // An object by path from the scene's roots ("Shop/Counter/Cloth/Top").
  eng::SceneObject* Find(const std::string& rPath) {
    const size_t slash = rPath.find('/');
    for (const auto& root : world.Roots()) {
      if (root->Name() == rPath.substr(0, slash)) return root->Find(rPath.substr(slash + 1));
    }
    return nullptr;
  }
};

TEST_P(SkinCoverInPlay, CounterAndWorkSurfaceWearTheSelectedCover) {
  const CoverCase& c = GetParam();
  prefs.SetInt("CurSelectSkinIndex", c.selected);
  if (c.owned) prefs.SetInt("Skin" + std::to_string(c.selected), 1);
  StartGame();
  Frame();
  const std::string cover = CoverOf(c.shown);
  ASSERT_NE(cover, "(none)");
  for (const char* part : {"Shop/Counter/Cloth/Top", "Shop/Counter/Cloth/Drape"}) {
    const eng::SceneObject* cloth = Find(part);
    ASSERT_NE(cloth, nullptr) << part;
    EXPECT_EQ(MaterialOf(*cloth), cover) << part;
    EXPECT_EQ(cloth->GetComponent<SkinCover>()->ShownSkin(), c.shown);
  }
  // The runner on the counter is 1.3 m by 0.89 m and repeats the tile every 0.45 m.
  const glm::vec2 runner = TopRepeats(*Find("Shop/Counter/Cloth/Top")->GetComponent<eng::MeshHolder>()->DrawnMesh());
  EXPECT_NEAR(runner.x, 1.3f / 0.45f, 1e-3f);
  EXPECT_NEAR(runner.y, 0.89f / 0.45f, 1e-3f);

  GameManager::Instance()->GameStart();
  ASSERT_TRUE(RunUntil("scene_loaded", "scene", "1"));
  Frame();  // the level's components start
  ASSERT_NE(LevelManager::Instance(), nullptr);
  const eng::SceneObject* surface = LevelManager::Instance()->Owner().Parent()->Find(LevelManager::kWorkSurface);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(MaterialOf(*surface), cover);
  // The table is 4 m by 6 m: the cover repeats at its default scale, not stretched once over it.
  const glm::vec2 table = TopRepeats(*surface->GetComponent<eng::MeshHolder>()->DrawnMesh());
  EXPECT_NEAR(table.x, 4.0f / SkinCover::kDefaultTile, 1e-3f);
  EXPECT_NEAR(table.y, 6.0f / SkinCover::kDefaultTile, 1e-3f);
  // A selection the game never writes (a locked skin, one not in the table) is a save a person
  // edited: the cover of skin 0 shows, and one error line says why, however often it is read.
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), c.shown == c.selected ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Game, SkinCoverInPlay,
                         ::testing::Values(CoverCase{"FirstStart", 0, false, 0}, CoverCase{"Owned", 3, true, 3},
                                           CoverCase{"LastOwned", 12, true, 12}, CoverCase{"Locked", 5, false, 0},
                                           CoverCase{"NotInTheTable", 40, true, 0}),
                         [](const ::testing::TestParamInfo<CoverCase>& rInfo) { return std::string(rInfo.param.name); });

TEST_F(SkinCoverInPlay, ASkinPickedInTheStoreShowsOnTheCounterAtOnce) {
  prefs.SetInt("Skin6", 1);
  StartGame();
  Frame();
  const eng::SceneObject* top = Find("Shop/Counter/Cloth/Top");
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(MaterialOf(*top), CoverOf(0));
  GameData::SetCurSelectSkinIndex(6);  // what a tap on the cell saves
  Frame();
  EXPECT_EQ(MaterialOf(*top), CoverOf(6));
  EXPECT_EQ(MaterialOf(*Find("Shop/Counter/Cloth/Drape")), CoverOf(6));
}

TEST_F(SkinCoverInPlay, ACoverWithNothingToLieOnSaysSoOnce) {
  gametest::RegisterGameTypes();
  eng::SceneObject& bare = world.CreateObject("Bare");
  bare.AddComponent<SkinCover>();
  Frames(3);
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 1);
  EXPECT_TRUE(log.Contains("SkinCover on 'Bare': needs a MeshHolder and a MeshRenderer", eng::ELogLevel::Error));
}

}  // namespace
}  // namespace gametest
