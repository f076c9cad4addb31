#include "game_flow/game_manager.h"

#include <string>
#include <utility>

#include "engine/audio/audio.h"
#include "engine/log.h"
#include "engine/trace.h"
#include "engine/world.h"
#include "game_flow/event_center.h"
#include "game_flow/game_data.h"
#include "game_flow/ui_manager.h"
#include "game_flow/ui_panel.h"
#include "sdk/analytics.h"
#include "ui_framework/ov_controller.h"

namespace {

std::string LevelName() { return "Level_" + std::to_string(GameData::CurGameLevel() + 1); }

}  // namespace

const char* GameStatusName(EGameStatus rStatus) {
  switch (rStatus) {
    case EGameStatus::None: return "None";
    case EGameStatus::Begin: return "Begin";
    case EGameStatus::Gaming: return "Gaming";
    case EGameStatus::Complete: return "Complete";
  }
  return "None";
}

void GameManager::SetCurStatus(EGameStatus rStatus) {
  mCurStatus = rStatus;
  eng::Trace::Emit("status", [&] { return nlohmann::json{{"status", GameStatusName(rStatus)}}; });
}

OV_AbstractModule* GameManager::GamingPanel() const { return dynamic_cast<OV_AbstractModule*>(mGamingPanel.Get()); }

void GameManager::OnFirstActive() {
  eng::World& world = GetWorld();
  world.GetTime().targetFrameRate = 60;
  // The quiet loop under the whole game; muted with the rest when the player turns sound off.
  eng::Audio::Of(world).PlayMusic("Music/Loop");
  eng::SceneObject* canvas = world.FindObject("Canvas");
  if (canvas == nullptr || canvas->Parent() == nullptr) {
    eng::Log::Error("GameManager: start-up needs an active scene object named \"Canvas\" under a parent object",
                    &Owner());
    return;
  }
  mUIRootParent = canvas->Parent();
  world.MarkPersistent(*canvas->Parent());
  UIManager::Init(*canvas, nullptr);
  GameBegin();
  AddEvent();
  ApplyStartLevel();
  LoadHomeScene();
}

void GameManager::ApplyStartLevel() {
  // --start-level belongs to the launch: a restart (the retry) must not set the progress back to it.
  const std::optional<int> launch = std::exchange(sStartLevelOverride, std::nullopt);
  const int startLevel = launch.value_or(startSceneIndex);
  if (startLevel < 0) return;
  if (startLevel > GameData::kMaxLevelCounter) {
    eng::Log::Error(std::string("GameManager: ") + (launch ? "the start level " : "startSceneIndex ") +
                        std::to_string(startLevel) + " is above the highest level counter " +
                        std::to_string(GameData::kMaxLevelCounter) + "; the saved level counter is kept",
                    &Owner());
    return;
  }
  GameData::SetCurGameLevel(startLevel);
}

void GameManager::OpenBeginPanel() {
  if (OV_Controller* controller = UIManager::Instance()) controller->OpenViewAndCloseOther(UIPanel::BeginPanel, true);
}

void GameManager::GameBegin() {
  OpenBeginPanel();
  SetCurStatus(EGameStatus::Begin);
}

void GameManager::UnlockSkin(int rIndex) { GameData::UnlockSkin(rIndex); }

void GameManager::SelectSkin(int rIndex) { GameData::SetCurSelectSkinIndex(rIndex); }

void GameManager::AddEvent() {
  EventCenter::AddListener(GameEventType::UnlockSkinItem, CallBack<int>(this, &GameManager::UnlockSkin));
  EventCenter::AddListener(GameEventType::SkinItemClick, CallBack<int>(this, &GameManager::SelectSkin));
  EventCenter::AddListener(GameEventType::OnClosedStorePanel, CallBack<>(this, &GameManager::OpenBeginPanel));
}

void GameManager::GameStart() {
  OV_Controller* controller = UIManager::Instance();
  if (controller == nullptr) return;
  controller->OpenViewAndCloseOther(UIPanel::GamingPanel, true);
  mGamingPanel = controller->GetViewModule<OV_AbstractModule>(UIPanel::GamingPanel);
  SetCurStatus(EGameStatus::Gaming);
  // The manager outlives every scene change, but the callbacks must not run into a manager that a
  // restart destroyed: they hold a weak handle.
  eng::Ref<GameManager> self = this;
  std::function<void()> loadLevel = [self] {
    if (GameManager* manager = self.Get()) manager->LoadSceneByLevel();
  };
  std::function<void()> openGaming = [] {
    if (OV_Controller* c = UIManager::Instance()) c->OpenViewAndCloseOther(UIPanel::GamingPanel, true);
  };
  controller->OpenViewAndCloseOther(UIPanel::SwitchMaskPanel, true, OV_ViewData("Data", loadLevel, openGaming));
  sdk::Analytics::Instance().ProgressionEvent(sdk::EProgressionStatus::Start, LevelName());
}

void GameManager::GameComplete() {
  if (mCurStatus != EGameStatus::Gaming) return;
  SetCurStatus(EGameStatus::Complete);
  // Saved with the completion itself, so the gauge the reward panel shows already holds this level.
  GameData::AddLevelPrizeProgress();
  eng::Ref<GameManager> self = this;
  StartSequence(DelayToDo(2.0f, [self] {
    OV_Controller* controller = UIManager::Instance();
    if (controller == nullptr) return;
    std::function<void()> loadHome = [self] {
      if (GameManager* manager = self.Get()) manager->LoadHomeScene();
    };
    controller->OpenViewAndCloseOther(UIPanel::SwitchMaskPanel, true, OV_ViewData("Data", loadHome, nullptr));
  }));
  sdk::Analytics::Instance().ProgressionEvent(sdk::EProgressionStatus::Complete, LevelName());
}

eng::Sequence GameManager::DelayToDo(float rTime, std::function<void()> rAction) {
  co_await eng::Wait(rTime);
  if (rAction) rAction();
}

void GameManager::LoadSceneByLevel() {
  const std::string scene = std::to_string(GameData::CurIndex() + 1);
  mPendingLevelScene = scene;
  if (!GetWorld().LoadScene(scene)) OnSceneFailedToLoad(scene);
}

void GameManager::OnSceneFailedToLoad(const std::string& rScene) {
  if (mPendingLevelScene.empty() || rScene != mPendingLevelScene) return;
  mPendingLevelScene.clear();
  // Told from inside the World's scene load (or from the mask's step that asked for it): the panels
  // change at the next frame, when nothing is half done.
  eng::Ref<GameManager> self = this;
  StartSequence(DelayToDo(0.0f, [self, rScene] {
    if (GameManager* manager = self.Get()) manager->ReturnToShopAfterFailedLevel(rScene);
  }));
}

void GameManager::ReturnToShopAfterFailedLevel(const std::string& rScene) {
  // The loader's own line said what is wrong with the file; this one only says what the game does
  // about it, so one broken level costs one error line.
  eng::Log::Info("GameManager: the level scene '" + rScene +
                     "' could not be loaded (the error above says why); back to the shop",
                 &Owner());
  GameBegin();
  if (GetWorld().ActiveSceneName() != kHomeScene) LoadHomeScene();
}

void GameManager::LoadHomeScene() { GetWorld().LoadScene(kHomeScene); }

void GameManager::RestartGame() {
  eng::World& world = GetWorld();
  UIManager::Reset();
  EventCenter::ClearAllListener();
  if (eng::SceneObject* uiRoot = mUIRootParent.Get()) world.Destroy(*uiRoot);
  world.Destroy(Owner());
  world.LoadScene(0);
}
