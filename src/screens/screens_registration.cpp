#include "engine/assets/component_registry.h"
#include "engine/ui/ui_handlers.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "screens/level_progress_bar.h"
#include "screens/screens.h"
#include "screens/view_begin_panel.h"
#include "screens/view_game_fail_panel.h"
#include "screens/view_gaming_panel.h"
#include "screens/view_prize_panel.h"
#include "screens/view_switch_mask_panel.h"
#include "ui_framework/ov_resources_templates.h"

void RegisterScreens() {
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
  eng::RegisterHandler("OnClickCollectPrizeBtn", &ViewPrizePanel::OnClickCollectPrizeBtn);
}
