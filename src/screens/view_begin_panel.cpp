#include "screens/view_begin_panel.h"

#include <optional>
#include <string>

#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "engine/ui/ui_toggle.h"
#include "game_flow/game_data.h"
#include "game_flow/game_manager.h"
#include "game_flow/home_stage.h"
#include "game_flow/skin_data.h"
#include "game_flow/ui_panel.h"
#include "screens/level_progress_bar.h"
#include "ui_framework/ov_controller.h"

const OV_BindingTable& ViewBeginPanel::GetBindingTable() const {
  static const OV_BindingTable table{
      Bind(OV_MEMBER(ViewBeginPanel, mMoneyAmountText), "Money/Amount"),
      Bind(OV_MEMBER(ViewBeginPanel, mLevelProgressBar), "LevelProgressBar"),
      Bind(OV_MEMBER(ViewBeginPanel, LevelText), "Level/Text"),
      Bind(OV_MEMBER(ViewBeginPanel, mStartPanel), "StartPanel"),
      Bind(OV_MEMBER(ViewBeginPanel, mDay), "StartPanel/Day"),
      Bind(OV_MEMBER(ViewBeginPanel, mShopBtn), "ShopBtn"),
      Bind(OV_MEMBER(ViewBeginPanel, mShopSwatch), "ShopBtn/Swatch"),
      Bind(OV_MEMBER(ViewBeginPanel, mSettingBtn), "SettingBtn"),
      Bind(OV_MEMBER(ViewBeginPanel, mSettingContent), "SettingBtn/Content"),
      Bind(OV_MEMBER(ViewBeginPanel, mVibrateToggle), "SettingBtn/Content/BG/Vibrate"),
      Bind(OV_MEMBER(ViewBeginPanel, mSoundToggle), "SettingBtn/Content/BG/Sound"),
      Bind(OV_MEMBER(ViewBeginPanel, mGDPRBtn), "SettingBtn/Content/BG/GDPRBtn")};
  return table;
}

void ViewBeginPanel::OnInitView() {
  // The toggles are children of this panel and die with it; the settings are static player data.
  if (eng::UiToggle* vibrate = mVibrateToggle.Get()) {
    vibrate->AddChangeListener([](bool rOn) { GameData::SetVibrateIsOn(rOn); });
  }
  if (eng::UiToggle* sound = mSoundToggle.Get()) {
    sound->AddChangeListener([](bool rOn) { GameData::SetSoundIsOn(rOn); });
  }
}

void ViewBeginPanel::OnOpenView(const OV_ViewValues& /*rParameters*/) {
  // The store spends coins and the reward panel adds them while this panel is closed; every opening
  // is a fresh panel, so writing the counter here keeps it true.
  RefreshMoney();
  if (eng::UiImage* swatch = mShopSwatch.Get()) {
    // The selected cover, as the store pictures it; a skin without a picture shows its colour.
    if (const std::optional<SkinLook> look = SelectedSkinLook()) {
      if (look->icon != nullptr) swatch->SetSprite(look->icon);
      swatch->SetColor(look->icon != nullptr ? glm::vec4(1.0f) : look->color);
    }
  }
  // Reopened while the client already waits (back from the store): the ready call went by while
  // this panel was closed, and an empty day ribbon would greet the player.
  if (const IHomeStage* stage = HomeStage::Current(); stage != nullptr && stage->IsClientWaiting()) Ready();
}

void ViewBeginPanel::RefreshMoney() {
  if (eng::UiText* money = mMoneyAmountText.Get()) money->SetText(std::to_string(GameData::PlayerMoney()));
}

void ViewBeginPanel::OnClickStartBtn() {
  if (GameManager* manager = GameManager::Instance()) {
    manager->GameStart();
  } else {
    eng::Log::Error("BeginPanel: no game manager to start the level", &Owner());
  }
}

void ViewBeginPanel::OnClickSkinBtn() {
  OV_Controller* controller = ViewController();
  if (controller == nullptr) return;
  // Opening the store closes this panel first; should the store fail to open (its template missing
  // or broken, already logged), the player would face an empty screen, so the shop screen returns.
  if (controller->OpenViewAndCloseOther(UIPanel::StorePanel, true) == nullptr) {
    controller->OpenView(UIPanel::BeginPanel, true);
  }
}

void ViewBeginPanel::OnSettingBtnClick() {
  if (eng::UiToggle* vibrate = mVibrateToggle.Get()) vibrate->SetIsOn(GameData::VibrateIsOn(), false);
  if (eng::UiToggle* sound = mSoundToggle.Get()) sound->SetIsOn(GameData::SoundIsOn(), false);
  const bool wasOpen = mSettingIsOpen;
  mSettingIsOpen = !wasOpen;
  // Killed where it stands, so the new tween starts from the drawer's current height.
  mSettingTweener.Kill();
  if (eng::SceneObject* content = mSettingContent.Get()) {
    mSettingTweener = eng::TweenScaleY(*content, wasOpen ? 0.0f : 1.0f, kSettingTweenSeconds);
  }
}

void ViewBeginPanel::Ready() {
  if (eng::SceneObject* startPanel = mStartPanel.Get()) startPanel->SetActive(true);
  if (eng::UiText* day = mDay.Get()) day->SetText("Day " + std::to_string(GameData::CurGameLevel() + 1));
}
