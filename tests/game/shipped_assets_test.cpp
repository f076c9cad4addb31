// The shipped asset folder: every scene of the build list builds with the game's components.
#include <gtest/gtest.h>

#include "engine/assets/asset_scene_source.h"
#include "engine/assets/resources_store.h"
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

}  // namespace
