// The game manager over the shipped start-up scene: start-up, the status table, level scenes and
// analytics names, the mask's schedule, the restart, and the start level rule.
#include <gtest/gtest.h>

#include "engine/assets/resources_store.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_rect.h"
#include "game_flow/event_center.h"
#include "game_flow/game_data.h"
#include "game_flow/ui_config.h"
#include "game_flow/ui_manager.h"
#include "game_flow_fixture.h"
#include "engine/ui/ui_image.h"
#include "game_flow/ui_panel.h"
#include "screens/level_progress_bar.h"
#include "screens/view_begin_panel.h"
#include "screens/view_gaming_panel.h"
#include "ui_framework/ov_controller.h"

namespace gametest {
namespace {

bool IsOpen(const char* rTable) {
  OV_Controller* controller = UIManager::Instance();
  if (controller == nullptr) return false;
  for (OV_AbstractView* view : controller->ViewPool()) {
    if (view->VIEWTABLE == rTable && view->isOpen) return true;
  }
  return false;
}

int RootsNamed(const eng::World& rWorld, const std::string& rName) {
  int count = 0;
  for (const auto& root : rWorld.Roots()) count += root->Name() == rName && !root->IsDestroying() ? 1 : 0;
  return count;
}

TEST_F(GameFlowTest, StartUpOpensTheShopAndKeepsTheSavedLevel) {
  prefs.SetInt("GameLevel", 12);
  StartGame();
  GameManager* manager = GameManager::Instance();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->CurStatus(), EGameStatus::Begin);
  EXPECT_EQ(world.GetTime().targetFrameRate, 60);
  EXPECT_EQ(GameData::CurGameLevel(), 12);  // the shipped start-up scene keeps the player's progress
  EXPECT_TRUE(IsOpen("BeginPanel"));
  EXPECT_TRUE(world.FindObject("Canvas")->IsPersistent());
  EXPECT_TRUE(manager->Owner().IsPersistent());
  EXPECT_EQ(world.ActiveSceneName(), "HomeScene");
  EXPECT_EQ(Count("status", "status", "Begin"), 1);

  // The three listeners of start-up. The shop's first frame stages its client with the begin panel
  // on screen; after it, closing every panel leaves the screen empty until a listener reopens one.
  Frame();
  EventCenter::Broadcast(GameEventType::UnlockSkinItem, 3);
  EventCenter::Broadcast(GameEventType::SkinItemClick, 2);
  EXPECT_TRUE(GameData::IsUnlock(3));
  EXPECT_EQ(GameData::CurSelectSkinIndex(), 2);
  UIManager::Instance()->CloseAllView();
  Frame();
  EXPECT_FALSE(IsOpen("BeginPanel"));
  EventCenter::Broadcast(GameEventType::OnClosedStorePanel);
  EXPECT_TRUE(IsOpen("BeginPanel"));
}

TEST_F(GameFlowTest, ConfiguredStartLevelOverwritesTheSavedCounter) {
  prefs.SetInt("GameLevel", 12);
  GameManager::SetStartLevelOverride(5);
  StartGame();
  EXPECT_EQ(GameData::CurGameLevel(), 5);
}

// The begin panel opens during start-up before the start level is written; its level bar draws when
// it first becomes active, so it shows the level the run starts at, not the saved one.
TEST_F(GameFlowTest, BeginPanelLevelBarShowsTheStartLevel) {
  prefs.SetInt("GameLevel", 12);
  GameManager::SetStartLevelOverride(5);
  StartGame();
  Frame();  // the panel opened in the frame the shop loaded; its bar draws before its first update
  auto* panel = UIManager::Instance()->GetViewModule<ViewBeginPanel>(UIPanel::BeginPanel);
  ASSERT_NE(panel, nullptr);
  LevelProgressBar* bar = panel->mLevelProgressBar.Get();
  ASSERT_NE(bar, nullptr);
  EXPECT_FLOAT_EQ(bar->greenBar->FillAmount(), 5.0f / 29.0f);
  ASSERT_EQ(bar->mAllLevelItems.size(), 30u);
  EXPECT_TRUE(bar->mAllLevelItems[5]->activeImage->Owner().ActiveSelf());
  EXPECT_FALSE(bar->mAllLevelItems[6]->activeImage->Owner().ActiveSelf());
}

struct LevelCase {
  int counter;
  const char* scene;
  const char* analytics;
};

class LevelChoice : public GameFlowTest, public ::testing::WithParamInterface<LevelCase> {};

// The mask covers the screen on its 20th physics step (the level loads then) and clears on its
// 46th (the gaming panel opens again); analytics names do not wrap, scenes do. The mask is created
// between frames, and a component takes physics steps only after its first-active hook (frame step
// 3), so the world's first step after GameStart is not yet the mask's: 21 and 47 world steps.
TEST_P(LevelChoice, StartAndCompleteALevel) {
  const LevelCase c = GetParam();
  prefs.SetInt("GameLevel", c.counter);
  StartGame();
  GameManager& manager = *GameManager::Instance();

  const int64_t stepsBefore = world.GetTime().physicsStepCount;
  manager.GameStart();
  EXPECT_EQ(manager.CurStatus(), EGameStatus::Gaming);
  EXPECT_TRUE(IsOpen("SwitchMaskPanel"));
  EXPECT_FALSE(IsOpen("GamingPanel"));
  ASSERT_TRUE(RunUntil("scene_loaded", "scene", c.scene));
  EXPECT_EQ(world.GetTime().physicsStepCount - stepsBefore, 21);
  ASSERT_TRUE(RunUntil("view_opened", "table", "GamingPanel"));
  EXPECT_EQ(world.GetTime().physicsStepCount - stepsBefore, 47);
  Frame();
  EXPECT_FALSE(IsOpen("SwitchMaskPanel"));
  EXPECT_TRUE(IsOpen("GamingPanel"));

  manager.GameComplete();
  manager.GameComplete();  // a second report in the same level changes nothing
  EXPECT_EQ(manager.CurStatus(), EGameStatus::Complete);
  const double completedAt = world.GetTime().time;
  ASSERT_TRUE(RunUntil("view_opened", "table", "SwitchMaskPanel"));
  EXPECT_NEAR(world.GetTime().time - completedAt, 2.0, 1.0 / 60.0 + 1e-6);
  ASSERT_TRUE(RunUntil("scene_loaded", "scene", "HomeScene"));
  EXPECT_EQ(manager.CurStatus(), EGameStatus::Complete);  // the shop sends the client away later
  EXPECT_EQ(GameData::CurGameLevel(), c.counter);          // the reward panel advances it

  const auto lines = AnalyticsLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["status"], "start");
  EXPECT_EQ(lines[0]["name"], c.analytics);
  EXPECT_EQ(lines[1]["status"], "complete");
  EXPECT_EQ(lines[1]["name"], c.analytics);
  EXPECT_EQ(Count("status", "status", "Complete"), 1);
}

INSTANTIATE_TEST_SUITE_P(Game, LevelChoice,
                         ::testing::Values(LevelCase{0, "1", "Level_1"}, LevelCase{29, "30", "Level_30"},
                                           LevelCase{30, "1", "Level_31"}));

TEST_F(GameFlowTest, TappingTheStartButtonStartsTheLevel) {
  StartGame();
  eng::SceneObject* button = world.FindObject("UIRoot/Canvas/BeginPanel/StartPanel/StartBtn");
  ASSERT_NE(button, nullptr);
  eng::UiCanvas::Above(*button)->Refresh();
  const glm::vec2 center = button->GetComponent<eng::UiRect>()->ScreenCenter();
  driver.QueueTap(center.x, world.ScreenSize().y - center.y);  // the driver takes top-left pixels
  Frames(2);
  EXPECT_EQ(Count("click", "path", "BeginPanel/StartPanel/StartBtn"), 1);
  EXPECT_EQ(GameManager::Instance()->CurStatus(), EGameStatus::Gaming);
  ASSERT_TRUE(RunUntil("scene_loaded", "scene", "1"));
}

TEST_F(GameFlowTest, GameBeginAfterALevelReturnsToBegin) {
  StartGame();
  GameManager& manager = *GameManager::Instance();
  manager.SetCurStatus(EGameStatus::Complete);  // where the shop's reward sequence leaves it
  UIManager::Instance()->CloseAllView();
  manager.GameBegin();
  EXPECT_EQ(manager.CurStatus(), EGameStatus::Begin);
  EXPECT_TRUE(IsOpen("BeginPanel"));
}

TEST_F(GameFlowTest, CompletionOutsideALevelIsIgnored) {
  StartGame();
  GameManager::Instance()->GameComplete();
  Frames(200);
  EXPECT_EQ(GameManager::Instance()->CurStatus(), EGameStatus::Begin);
  EXPECT_TRUE(AnalyticsLines().empty());
  EXPECT_EQ(Count("view_opened", "table", "SwitchMaskPanel"), 0);
}

TEST_F(GameFlowTest, RetryRestartsFromTheStartUpSceneWithoutDuplicates) {
  prefs.SetInt("GameLevel", 7);
  StartGame();
  GameManager::Instance()->GameStart();
  ASSERT_TRUE(RunUntil("view_opened", "table", "GamingPanel"));
  Frame();
  ViewGamingPanel* panel = UIManager::Instance()->GetViewModule<ViewGamingPanel>("GamingPanel");
  ASSERT_NE(panel, nullptr);
  eng::Ref<GameManager> oldManager = GameManager::Instance();
  panel->OnClickRetryBtn();
  ASSERT_TRUE(RunUntil("scene_loaded", "scene", "Boot"));
  ASSERT_TRUE(RunUntil("scene_loaded", "scene", "HomeScene"));
  EXPECT_FALSE(oldManager);
  ASSERT_NE(GameManager::Instance(), nullptr);
  EXPECT_EQ(GameManager::Instance()->CurStatus(), EGameStatus::Begin);
  EXPECT_EQ(RootsNamed(world, "GameManager"), 1);
  EXPECT_EQ(RootsNamed(world, "UIRoot"), 1);
  EXPECT_EQ(world.FindObject("UIRoot")->ChildCount(), 1);
  EXPECT_TRUE(IsOpen("BeginPanel"));
  EXPECT_EQ(UIManager::Instance()->PoolSize(), 1);
  EXPECT_EQ(GameData::CurGameLevel(), 7);
  // The listeners are registered once again, not twice.
  EventCenter::Broadcast(GameEventType::SkinItemClick, 4);
  EXPECT_EQ(GameData::CurSelectSkinIndex(), 4);
}


using GameManagerAlone = enginetest::WorldTest;

TEST_F(GameManagerAlone, StartUpWithoutACanvasSaysWhy) {
  auto& object = world.CreateObject("GameManager");
  object.AddComponent<GameManager>();
  Frame();
  EXPECT_TRUE(log.Contains("GameManager: start-up needs an active scene object named \"Canvas\" under a parent object",
                           eng::ELogLevel::Error));
  EXPECT_EQ(UIManager::IsInit(), false);
}

TEST(UIManagerFacade, InstanceBeforeInitLogsAndAnswersNone) {
  eng::Log::SetConsoleEnabled(false);
  eng::LogCapture log;
  UIManager::Reset();
  EXPECT_EQ(UIManager::Instance(), nullptr);
  EXPECT_TRUE(log.Contains("UIManager Not Init", eng::ELogLevel::Error));
}

}  // namespace
}  // namespace gametest
