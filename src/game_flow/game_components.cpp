#include "game_flow/game_components.h"

#include "engine/assets/component_registry.h"
#include "engine/ui/ui_fields.h"
#include "game_flow/game_manager.h"
#include "game_flow/sdk_manager.h"
#include "screens/view_gaming_panel.h"
#include "screens/view_switch_mask_panel.h"
#include "ui_framework/ov_resources_templates.h"

void RegisterGameComponents() {
  eng::RegisterUiComponents();
  RegisterUiFrameworkComponents();

  eng::RegisterComponent<GameManager>("GameManager")
      .Field("startSceneIndex", &GameManager::startSceneIndex)
      .Field("DontDestroy", &GameManager::DontDestroy);
  eng::RegisterComponent<SDKManager>("SDKManager");

  OV_RegisterModule<ViewGamingPanel>("ViewGamingPanel");
  OV_RegisterModule<ViewSwitchMaskPanel>("ViewSwitchMaskPanel");
}
