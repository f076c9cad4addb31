// The seam the reward panel calls the shop by: a registered stage answers, a stage whose object is
// gone (or going) counts as absent, a newer stage takes over, and without a stage the game goes
// back to the begin panel through the game manager.
#include <gtest/gtest.h>

#include "game_flow/home_manager.h"
#include "game_flow/home_stage.h"
#include "game_flow_fixture.h"
#include "panel_test_fixture.h"

namespace gametest {
namespace {

class CountingStage final : public eng::Component, public IHomeStage {
 public:
  void CallNextClient() override { ++calls; }
  int calls = 0;
};

using HomeStageSeamTest = enginetest::WorldTest;

TEST_F(HomeStageSeamTest, RegisteredStageGetsTheCallUntilItsObjectGoes) {
  eng::SceneObject& object = world.CreateObject("Shop");
  CountingStage& stage = object.AddComponent<CountingStage>();
  HomeStage::Register(stage);
  EXPECT_EQ(HomeStage::Current(), &stage);
  EXPECT_TRUE(HomeStage::CallNextClient());
  EXPECT_EQ(stage.calls, 1);

  world.Destroy(object);  // a scene load at the end of this frame
  EXPECT_EQ(HomeStage::Current(), nullptr);
  Frame();
  EXPECT_EQ(HomeStage::Current(), nullptr);
  // Neither a stage nor a game manager: nobody can bring the next client, and that is said.
  EXPECT_FALSE(HomeStage::CallNextClient());
  EXPECT_TRUE(log.Contains("HomeStage: no home stage and no game manager; the next client cannot come", eng::ELogLevel::Error));
}

TEST_F(HomeStageSeamTest, NewerStageTakesOverAndUnregisteringTheOldOneKeepsIt) {
  CountingStage& first = world.CreateObject("ShopA").AddComponent<CountingStage>();
  CountingStage& second = world.CreateObject("ShopB").AddComponent<CountingStage>();
  HomeStage::Register(first);
  HomeStage::Register(second);
  HomeStage::Unregister(first);  // not the registered one: nothing changes
  ASSERT_TRUE(HomeStage::CallNextClient());
  EXPECT_EQ(first.calls, 0);
  EXPECT_EQ(second.calls, 1);
  HomeStage::Unregister(second);
  EXPECT_EQ(HomeStage::Current(), nullptr);
}

// In the game, a shop scene whose stage is gone: the reward's "next client" returns to the begin panel.
TEST_F(GameFlowTest, WithoutAHomeStageTheNextClientIsTheBeginPanel) {
  StartGame();
  Frame();
  ASSERT_NE(HomeStage::Current(), nullptr);  // the shipped shop's home manager
  world.Destroy(HomeManager::Instance()->Owner());
  GameManager& manager = *GameManager::Instance();
  manager.SetCurStatus(EGameStatus::Complete);
  UIManager::Instance()->CloseAllView();
  Frame();
  ASSERT_EQ(HomeStage::Current(), nullptr);
  EXPECT_TRUE(HomeStage::CallNextClient());
  EXPECT_EQ(manager.CurStatus(), EGameStatus::Begin);
  EXPECT_TRUE(IsViewOpen("BeginPanel"));
  EXPECT_TRUE(log.Contains("HomeStage: no home stage in this scene; back to the begin panel", eng::ELogLevel::Info));
}

}  // namespace
}  // namespace gametest
