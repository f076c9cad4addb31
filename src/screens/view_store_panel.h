// ViewStorePanel: the skin store (table "StorePanel"), opened from the begin panel in its place. Its
// board ("Main") slides up from anchored Y -2000 to 955 in 0.5 s; it shows the saved money and one
// StoreScrollPage built from the skin table "Data/SkinData" and the saved unlocks and selection.
// Random unlock: with at least kUnlockPrice (150) coins and a locked skin on the current sub-page it
// charges the price (saved) and starts the page's random unlock; otherwise nothing happens. Add
// money: a flight of 20 coins from the button to the money counter; when it lands, 150 coins are
// added and saved (also when the store has closed meanwhile: the effect lives under the UI root, and
// the begin panel that replaced the store shows the new sum).
// Every press starts its own flight. Close: the board slides down in 0.5 s, then the begin panel
// opens in place of the store.
// While a random unlock runs, close, add money and random unlock are ignored; once the closing slide
// began, all three are ignored, so the store never charges for an unlock it could not finish.
// Children: "Main", "Main/CloseBtn", "Main/BG" (the page's parent), "Main/BG/AddMoneyRVBtn[/
// AddMoneyAmountText]", "Main/BG/RandomUnlockBtn[/UnlockPriceText]", "Money[/AmountText]".
#pragma once

#include <vector>

#include "engine/handle.h"
#include "screens/store_scroll_page.h"
#include "screens/store_ui_item.h"
#include "ui_framework/ov_abstract_module.h"
#include "ui_framework/ov_templates.h"

namespace eng {
class SceneObject;
class UiButton;
class UiRect;
class UiText;
}  // namespace eng

class ViewStorePanel final : public OV_AbstractModule {
 public:
  static constexpr const char* kPagePath = "UIPrefabs/StoreScrollPage";
  static constexpr float kShownY = 955.0f;
  static constexpr float kHiddenY = -2000.0f;
  static constexpr float kSlideSeconds = 0.5f;
  static constexpr int kCoinCount = 20;
  static constexpr float kCoinRadius = 200.0f;

  eng::Ref<eng::UiButton> mCloseBtn;
  eng::Ref<eng::UiButton> mAddMoneyRVBtn;
  eng::Ref<eng::UiText> mAddMoneyAmountText;
  eng::Ref<eng::UiButton> mRandomUnlockBtn;
  eng::Ref<eng::UiText> mUnlockPriceText;
  eng::Ref<eng::SceneObject> mMoney;
  eng::Ref<eng::SceneObject> mPageParent;
  eng::Ref<eng::UiRect> mMain;
  eng::Ref<eng::UiText> mMoneyAmountText;
  const int mUnlockPrice = 150;
  eng::Ref<StoreScrollPage> mCurrentPage;
  OV_Template mPagePrefab;

  const OV_BindingTable& GetBindingTable() const override;

  // The display records of the skin table with the saved unlocks and selection, in table order.
  static std::vector<SkinUiData> BuildSkinUiData();
  void InitScrollItems(const std::vector<SkinUiData>& rData);
  StoreScrollPage* CreatePage();
  bool CanBuy(int rPrice) const;
  void UpdateMoneyTxt(int rCoin);
  bool IsClosing() const { return mClosing; }

  void OnClickRandomUnlockBtn();
  void OnClickAddMoneyRVBtn();
  void OnClickCloseBtn();

 protected:
  void OnInitView() override;
  void OnOpenView(const OV_ViewValues& rParameters) override;

 private:
  // A random unlock is running on the page.
  bool PageBusy() const;

  bool mClosing = false;
};
