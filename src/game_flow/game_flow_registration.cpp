#include "engine/assets/component_registry.h"
#include "game_flow/game_flow.h"
#include "game_flow/game_manager.h"
#include "game_flow/sdk_manager.h"
#include "game_flow/skin_data.h"

void RegisterGameFlowComponents() {
  eng::RegisterComponent<GameManager>("GameManager")
      .Field("startSceneIndex", &GameManager::startSceneIndex)
      .Field("DontDestroy", &GameManager::DontDestroy);
  eng::RegisterComponent<SDKManager>("SDKManager");
  RegisterSkinData();
}
