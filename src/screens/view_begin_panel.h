// ViewBeginPanel: the shop screen between levels (table "BeginPanel"): money, level progress bar,
// start panel (day caption, start button), store button and a settings drawer (vibration and sound
// toggles, privacy button). The template's click bindings call the three public handlers. Ready()
// (the shop, once the client stands at the counter) shows the start panel and writes "Day <counter
// + 1>"; the shipped template shows the start panel from the start, as a panel the store reopens
// gets no Ready and its start button must still work. The drawer tweens the Y scale of
// "SettingBtn/Content" over 0.3 s; a press during the tween reverses it from its current height.
// Each press first shows the stored settings on the toggles; a toggle change stores its setting.
// Each opening writes the saved money and shows the selected skin's colour on the store button.
// Children: "Money/Amount", "LevelProgressBar", "Level/Text",
// "StartPanel[/Day]", "ShopBtn[/Swatch]", "SettingBtn[/Content]", "SettingBtn/Content/BG/{Vibrate,Sound,GDPRBtn}".
#pragma once

#include "engine/handle.h"
#include "engine/tween/tween_system.h"
#include "game_flow/begin_panel_ready.h"
#include "ui_framework/ov_abstract_module.h"

namespace eng {
class SceneObject;
class UiButton;
class UiImage;
class UiText;
class UiToggle;
}  // namespace eng
class LevelProgressBar;

class ViewBeginPanel final : public OV_AbstractModule, public IBeginPanelReady {
 public:
  static constexpr float kSettingTweenSeconds = 0.3f;

  eng::Ref<eng::UiText> mMoneyAmountText;
  eng::Ref<LevelProgressBar> mLevelProgressBar;
  eng::Ref<eng::UiText> LevelText;
  eng::Ref<eng::SceneObject> mStartPanel;
  eng::Ref<eng::UiText> mDay;
  eng::Ref<eng::UiButton> mShopBtn;
  eng::Ref<eng::UiImage> mShopSwatch;  // the selected skin's colour
  eng::Ref<eng::UiButton> mSettingBtn;
  eng::Ref<eng::SceneObject> mSettingContent;  // the drawer; its transform's Y scale is 0 closed, 1 open
  eng::Ref<eng::UiToggle> mVibrateToggle;
  eng::Ref<eng::UiToggle> mSoundToggle;
  eng::Ref<eng::UiButton> mGDPRBtn;
  bool mSettingIsOpen = false;
  eng::TweenHandle mSettingTweener;

  const OV_BindingTable& GetBindingTable() const override;

  void OnClickStartBtn();
  void OnClickSkinBtn();
  void OnSettingBtnClick();
  void Ready() override;
  // Shows the saved money again (coins that landed after this panel opened).
  void RefreshMoney();

 protected:
  void OnInitView() override;
  void OnOpenView(const OV_ViewValues& rParameters) override;
};
