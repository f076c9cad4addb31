/*
 * Builds and tears down the configuration and the controller as a pair. The controller is given a
 * raw pointer to the configuration, so the configuration is created before it and released after
 * it.
 */
#include "game_flow/ui_manager.h"

#include "engine/log.h"
#include "game_flow/ui_config.h"
#include "ui_framework/ov_controller.h"

std::unique_ptr<UIConfig> UIManager::mConfig;
std::unique_ptr<OV_Controller> UIManager::mController;
bool UIManager::mIsInit = false;

void UIManager::Init(eng::SceneObject& rUIRoot, std::function<void()> rOnInitComplete) {
  Reset();
  mConfig = std::make_unique<UIConfig>();
  // Set before the controller exists, so a completion reported while it is being created is not
  // missed.
  mConfig->OnComplete = std::move(rOnInitComplete);
  mController = OV_Controller::InstantiateViewManager(mConfig.get(), rUIRoot);
  mIsInit = mController != nullptr;
}

OV_Controller* UIManager::Instance() {
  if (!mIsInit) {
    eng::Log::Error("UIManager Not Init");
    return nullptr;
  }
  return mController.get();
}

void UIManager::Reset() {
  if (mController) mController->ClearAll();
  mController.reset();
  mConfig.reset();
  mIsInit = false;
}
