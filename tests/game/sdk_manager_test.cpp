// SDK start-up in the shipped start-up scene: the social SDK is initialised and activated, analytics
// initialised, and hiding the app stops the game's time until it is shown again.
#include <gtest/gtest.h>

#include "game_flow_fixture.h"
#include "sdk/analytics.h"
#include "sdk/social.h"

namespace gametest {
namespace {

class SdkStartUp : public GameFlowTest {
 protected:
  ~SdkStartUp() override { sdk::Social::Instance().ClearCallbacks(); }
};

TEST_F(SdkStartUp, HidingTheAppStopsGameTime) {
  const int activationsBefore = sdk::Social::Instance().ActivationCount();
  StartGame();
  EXPECT_TRUE(sdk::Social::Instance().IsInitialized());
  EXPECT_EQ(sdk::Social::Instance().ActivationCount(), activationsBefore + 1);
  EXPECT_TRUE(sdk::Analytics::Instance().IsInitialized());

  GameManager::Instance()->GameStart();
  sdk::Social::Instance().NotifyShown(false);
  EXPECT_EQ(world.GetTime().timeScale, 0.0f);
  const int64_t steps = world.GetTime().physicsStepCount;
  Frames(120);
  EXPECT_EQ(world.GetTime().physicsStepCount, steps);  // the mask stands still
  EXPECT_EQ(Count("scene_loaded", "scene", "1"), 0);
  sdk::Social::Instance().NotifyShown(true);
  EXPECT_EQ(world.GetTime().timeScale, 1.0f);
  EXPECT_TRUE(RunUntil("scene_loaded", "scene", "1"));
}

}  // namespace
}  // namespace gametest
