/*
 * Ties the names used in asset documents to C++ types, fields and click handlers. The engine's and
 * view framework's types go in first, then the game's own components and panels, and last the
 * handlers, which need their panel's type to be registered already. Panels go through
 * OV_RegisterModule, the other components through eng::RegisterComponent.
 */
#include "game_flow/game_components.h"

#include "engine/assets/component_registry.h"
#include "engine/physics/physics.h"
#include "engine/scene3d/scene3d.h"
#include "engine/ui/ui_fields.h"
#include "engine/ui/ui_handlers.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "game_flow/game_manager.h"
#include "game_flow/sdk_manager.h"
#include "screens/level_progress_bar.h"
#include "screens/view_begin_panel.h"
#include "screens/view_game_fail_panel.h"
#include "screens/view_gaming_panel.h"
#include "screens/view_prize_panel.h"
#include "screens/view_switch_mask_panel.h"
#include "ui_framework/ov_resources_templates.h"

void RegisterGameComponents() {
  eng::RegisterUiComponents();
  eng::RegisterPhysicsComponents();
  eng::RegisterSceneComponents();
  RegisterUiFrameworkComponents();

  // The quoted strings are the names documents use, separate from the C++ members: a member can be
  // renamed if its string stays, but a changed string no longer matches existing documents.
  eng::RegisterComponent<GameManager>("GameManager")
      .Field("startSceneIndex", &GameManager::startSceneIndex)
      .Field("DontDestroy", &GameManager::DontDestroy);
  eng::RegisterComponent<SDKManager>("SDKManager");

  OV_RegisterModule<ViewGamingPanel>("ViewGamingPanel");
  OV_RegisterModule<ViewSwitchMaskPanel>("ViewSwitchMaskPanel");

  eng::RegisterComponent<LevelItem>("LevelItem")
      .Field("activeImage", &LevelItem::activeImage)
      .Field("levelText", &LevelItem::levelText);
  eng::RegisterComponent<LevelProgressBar>("LevelProgressBar")
      .Field("greenBar", &LevelProgressBar::greenBar)
      .Field("mAllLevelItems", &LevelProgressBar::mAllLevelItems);
  OV_RegisterModule<ViewBeginPanel>("ViewBeginPanel");
  OV_RegisterModule<ViewGameFailPanel>("ViewGameFailPanel");
  OV_RegisterModule<ViewPrizePanel>("ViewPrizePanel");
  // Click handlers the panel templates bind by name; after their types, whose names they look up.
  eng::RegisterHandler("OnClickStartBtn", &ViewBeginPanel::OnClickStartBtn);
  eng::RegisterHandler("OnClickSkinBtn", &ViewBeginPanel::OnClickSkinBtn);
  eng::RegisterHandler("OnSettingBtnClick", &ViewBeginPanel::OnSettingBtnClick);
  // This handler belongs to ViewPrizePanel, so it has to stay below that panel's OV_RegisterModule
  // call; a handler for a new panel needs the same order.
  eng::RegisterHandler("OnClickCollectPrizeBtn", &ViewPrizePanel::OnClickCollectPrizeBtn);
}
