// The shipped asset folder: every scene of the build list builds with the game's components, and the
// level scenes hold what the game plays on.
#include <gtest/gtest.h>

#include "engine/assets/asset_scene_source.h"
#include "engine/assets/resources_store.h"
#include "engine/physics/camera.h"
#include "engine/physics/collider.h"
#include "game_types.h"
#include "world_fixture.h"

namespace {

using ShippedAssets = enginetest::WorldTest;

TEST_F(ShippedAssets, EverySceneBuilds) {
  gametest::RegisterGameTypes();
  eng::ResourcesStore shipped(world, TAILOR_ASSETS_DIR);
  eng::AssetSceneSource scenes(shipped);
  ASSERT_TRUE(scenes.LoadProject());
  ASSERT_EQ(scenes.SceneCount(), 32);
  EXPECT_EQ(scenes.SceneName(0), "Boot");
  EXPECT_EQ(scenes.SceneName(1), "HomeScene");
  for (int i = 2; i < scenes.SceneCount(); ++i) EXPECT_EQ(scenes.SceneName(i), std::to_string(i - 1));
  for (int i = 0; i < scenes.SceneCount(); ++i) {
    SCOPED_TRACE(scenes.SceneName(i));
    EXPECT_TRUE(scenes.BuildScene(world, scenes.SceneName(i)).has_value());
  }
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

// The 30 level scenes are the shared rig and camera under the scene's own root name, and the level's
// rolls, each a placed roll template: the objects, layers and colliders the game and the scripts rely
// on ("press-object Rolls/Band"), and each template read once for all 30.
TEST_F(ShippedAssets, LevelScenesAreTheRigUnderTheirOwnNames) {
  gametest::RegisterGameTypes();
  eng::ResourcesStore shipped(world, TAILOR_ASSETS_DIR);
  for (int level = 1; level <= 30; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    auto roots = shipped.BuildSceneDocument(world, "Scenes/" + std::to_string(level));
    ASSERT_TRUE(roots.has_value());
    ASSERT_EQ(roots->size(), 3u);
    const eng::SceneObject& rig = *(*roots)[0];
    const eng::SceneObject& cameraRig = *(*roots)[1];
    const eng::SceneObject& rolls = *(*roots)[2];
    EXPECT_EQ(rig.Name(), "Level" + std::to_string(level));
    for (const char* part : {"Sun", "WorkSurface", "Paper", "Solver", "Managers", "Body", "Cover", "Effect"}) {
      EXPECT_NE(rig.Find(part), nullptr) << part;
    }
    const eng::SceneObject* paper = rig.Find("Paper");
    ASSERT_NE(paper, nullptr);
    EXPECT_EQ(paper->Layer(), 9);
    const auto* collider = paper->GetComponent<eng::BoxCollider>();
    ASSERT_NE(collider, nullptr);
    // Each level sizes its paper to lie under its garment: flat, and on the work surface.
    EXPECT_EQ(collider->size.y, 0.002f);
    EXPECT_GE(collider->size.x, 0.2f);
    EXPECT_GE(collider->size.z, 0.2f);
    EXPECT_LE(std::abs(paper->GetTransform().LocalPosition().x) + collider->size.x / 2, 2.0f);
    EXPECT_LE(std::abs(paper->GetTransform().LocalPosition().z) + collider->size.z / 2, 3.0f);
    const eng::SceneObject* camera = cameraRig.Find("Camera");
    ASSERT_NE(camera, nullptr);
    const auto* lens = camera->GetComponent<eng::Camera>();
    ASSERT_NE(lens, nullptr);
    EXPECT_TRUE(lens->isMain);
    EXPECT_EQ(lens->fov, 60.0f);
    EXPECT_EQ(rolls.Name(), "Rolls");
    EXPECT_GE(rolls.ChildCount(), 2);
    EXPECT_LE(rolls.ChildCount(), 6);
    for (const auto& roll : rolls.Children()) {
      EXPECT_EQ(roll->Layer(), 8) << roll->Name();
      EXPECT_NE(roll->GetComponent<eng::MeshCollider>(), nullptr) << roll->Name();
    }
  }
  // The scenes, the rig, the camera rig, the roll and the two effects the rig names.
  EXPECT_EQ(shipped.ParsedCount(), 30 + 5);
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

}  // namespace
