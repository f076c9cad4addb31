/*
 * Ties the names used in the panel templates to the C++ types, fields, properties and click
 * handlers behind them. Panel modules go through the view framework's registration, widget
 * components through the engine's. Renaming a string here means renaming it in the templates as
 * well.
 */
#include "engine/assets/component_registry.h"
#include "engine/ui/ui.h"
#include "screens/level_progress_bar.h"
#include "screens/money_reward_effect.h"
#include "screens/screens.h"
#include "screens/store_scroll_page.h"
#include "screens/store_ui_item.h"
#include "screens/view_begin_panel.h"
#include "screens/view_game_complete_panel.h"
#include "screens/view_game_fail_panel.h"
#include "screens/view_gaming_panel.h"
#include "screens/view_prize_panel.h"
#include "screens/view_store_panel.h"
#include "screens/view_switch_mask_panel.h"
#include "ui_framework/ov_resources_templates.h"

namespace {

// The four widgets a store cell's template sets.
template <class T>
void RegisterStoreItem(std::string_view rName) {
  // Any type passed as T needs members with these four names, otherwise the instantiation does not
  // compile.
  eng::RegisterComponent<T>(rName)
      .Field("mainImg", &T::mainImg)
      .Field("maskObj", &T::maskObj)
      .Field("selectImg", &T::selectImg)
      .Field("btn", &T::btn);
}

}  // namespace

void RegisterScreens() {
  OV_RegisterModule<ViewGamingPanel>("ViewGamingPanel");
  OV_RegisterModule<ViewSwitchMaskPanel>("ViewSwitchMaskPanel");

  eng::RegisterComponent<LevelItem>("LevelItem")
      .Field("activeImage", &LevelItem::activeImage)
      .Field("levelText", &LevelItem::levelText);
  // mAllLevelItems can be set by a template, but LevelProgressBar::OnFirstActive clears the list
  // and gathers it again from the hierarchy.
  eng::RegisterComponent<LevelProgressBar>("LevelProgressBar")
      .Field("greenBar", &LevelProgressBar::greenBar)
      .Field("mAllLevelItems", &LevelProgressBar::mAllLevelItems);
  OV_RegisterModule<ViewBeginPanel>("ViewBeginPanel");
  OV_RegisterModule<ViewGameFailPanel>("ViewGameFailPanel");
  OV_RegisterModule<ViewPrizePanel>("ViewPrizePanel");
  // Registered as a getter and setter pair, so a template's value arrives through SetMultipleSpeed
  // instead of being written to a member.
  OV_RegisterModule<ViewGameCompletePanel>("ViewGameCompletePanel")
      .Property("mMultipleSpeed", &ViewGameCompletePanel::MultipleSpeed, &ViewGameCompletePanel::SetMultipleSpeed);
  OV_RegisterModule<ViewStorePanel>("ViewStorePanel");

  // No fields to set: the effect gets its values from Init and its coin from child 0.
  eng::RegisterComponent<MoneyRewardEffect>("MoneyRewardEffect");
  RegisterStoreItem<StoreUiItem>("StoreUiItem");
  RegisterStoreItem<StoreRandomUnlockUiItem>("StoreRandomUnlockUiItem");
  // The page clones its sub-pages into group, glides scroll between them and shows the position in
  // the children of pointsParent.
  eng::RegisterComponent<StoreScrollPage>("StoreScrollPage")
      .Field("group", &StoreScrollPage::group)
      .Field("scroll", &StoreScrollPage::scroll)
      .Field("pointsParent", &StoreScrollPage::pointsParent);

  // Click handlers the panel templates bind by name; after their types, whose names they look up.
  eng::RegisterHandler("OnClickStartBtn", &ViewBeginPanel::OnClickStartBtn);
  eng::RegisterHandler("OnClickSkinBtn", &ViewBeginPanel::OnClickSkinBtn);
  eng::RegisterHandler("OnSettingBtnClick", &ViewBeginPanel::OnSettingBtnClick);
  eng::RegisterHandler("OnClickCollectPrizeBtn", &ViewPrizePanel::OnClickCollectPrizeBtn);
}
