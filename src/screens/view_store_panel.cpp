/*
 * Runs the skin store: a sliding board, a page of skins, and buttons that spend or add coins.
 * Opening builds the page from the skin table and saved state, then slides the board in; closing
 * slides it out and only then switches to the begin panel. Two conditions gate the buttons:
 * mClosing, set once the exit starts, and PageBusy, true while the page refuses control. The
 * balance lives in GameData, so the money text has to be updated after each change.
 */
#include "screens/view_store_panel.h"

#include <string>

#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "engine/ui/ui_tween.h"
#include "game_flow/game_data.h"
#include "game_flow/skin_data.h"
#include "game_flow/ui_panel.h"
#include "screens/money_reward_effect.h"
#include "screens/view_begin_panel.h"
#include "ui_framework/ov_controller.h"

const OV_BindingTable& ViewStorePanel::GetBindingTable() const {
  static const OV_BindingTable table{
      Bind(OV_MEMBER(ViewStorePanel, mCloseBtn), "Main/CloseBtn"),
      Bind(OV_MEMBER(ViewStorePanel, mAddMoneyRVBtn), "Main/BG/AddMoneyRVBtn"),
      Bind(OV_MEMBER(ViewStorePanel, mAddMoneyAmountText), "Main/BG/AddMoneyRVBtn/AddMoneyAmountText"),
      Bind(OV_MEMBER(ViewStorePanel, mRandomUnlockBtn), "Main/BG/RandomUnlockBtn"),
      Bind(OV_MEMBER(ViewStorePanel, mUnlockPriceText), "Main/BG/RandomUnlockBtn/UnlockPriceText"),
      Bind(OV_MEMBER(ViewStorePanel, mMoney), "Money"),
      Bind(OV_MEMBER(ViewStorePanel, mPageParent), "Main/BG"),
      Bind(OV_MEMBER(ViewStorePanel, mMain), "Main"),
      Bind(OV_MEMBER(ViewStorePanel, mMoneyAmountText), "Money/AmountText")};
  return table;
}

void ViewStorePanel::OnInitView() {
  // The buttons are children of this panel and die with it, so the listeners may hold `this`.
  if (eng::UiButton* button = mCloseBtn.Get()) button->AddClickListener([this] { OnClickCloseBtn(); });
  if (eng::UiButton* button = mAddMoneyRVBtn.Get()) button->AddClickListener([this] { OnClickAddMoneyRVBtn(); });
  if (eng::UiButton* button = mRandomUnlockBtn.Get()) button->AddClickListener([this] { OnClickRandomUnlockBtn(); });
}

std::vector<SkinUiData> ViewStorePanel::BuildSkinUiData() {
  std::vector<SkinUiData> data;
  const SkinTable table = SkinTable::Load();
  // Without a table the page is still created, but with no entries.
  if (!table) return data;
  const int selected = GameData::CurSelectSkinIndex();
  for (const SkinAssetData& skin : table.data->SkinDatas()) {
    data.push_back({skin.icon, skin.color, skin.index, GameData::IsUnlock(skin.index), skin.index == selected});
  }
  return data;
}

void ViewStorePanel::OnOpenView(const OV_ViewValues& /*rParameters*/) {
  // This may leave the old page in place when an unlock is running; the rest of the opening goes
  // on regardless.
  InitScrollItems(BuildSkinUiData());
  // Opened again while showing (or leaving): the board comes in afresh and the buttons act again.
  mClosing = false;
  if (eng::UiRect* main = mMain.Get()) {
    // An earlier slide, in either direction, would otherwise compete with the new one for the
    // board's position.
    GetWorld().Tweens().KillAllOn(*main);
    main->SetAnchoredPosition({0.0f, kHiddenY});
    eng::TweenAnchoredPositionY(*main, kShownY, kSlideSeconds);
  }
  UpdateMoneyTxt(GameData::PlayerMoney());
}

void ViewStorePanel::InitScrollItems(const std::vector<SkinUiData>& rData) {
  // The price is taken before the page starts its unlock, so replacing the page halfway would drop
  // an unlock already paid for.
  if (PageBusy()) return;
  // Opened again while showing: the old strip makes way for the new one.
  if (StoreScrollPage* old = mCurrentPage.Get()) GetWorld().Destroy(old->Owner());
  StoreScrollPage* page = CreatePage();
  // A failed build stores null here: PageBusy then reports false, so closing still works, and
  // random unlock does nothing.
  mCurrentPage = page;
  if (page != nullptr) page->Init(rData);
}

StoreScrollPage* ViewStorePanel::CreatePage() {
  // Loaded on first use and kept for later pages. After a failed load the member is still empty,
  // so the next call tries again.
  if (!mPagePrefab) mPagePrefab = OV_LoadTemplate(kPagePath);
  eng::SceneObject* parent = mPageParent.Get();
  if (!mPagePrefab || parent == nullptr) {
    eng::Log::Error(std::string("StorePanel: cannot build the skin page from ") + kPagePath, &Owner());
    return nullptr;
  }
  eng::SceneObject* page = OV_InstantiateTemplate(*mPagePrefab.root, *parent);
  StoreScrollPage* component = page == nullptr ? nullptr : page->GetComponent<StoreScrollPage>();
  if (page != nullptr && component == nullptr) {
    eng::Log::Error(std::string("StorePanel: the page template ") + kPagePath + " has no StoreScrollPage", &Owner());
  }
  return component;
}

bool ViewStorePanel::CanBuy(int rPrice) const { return GameData::PlayerMoney() >= rPrice; }

void ViewStorePanel::UpdateMoneyTxt(int rCoin) {
  if (eng::UiText* text = mMoneyAmountText.Get()) text->SetText(std::to_string(rCoin));
}

bool ViewStorePanel::PageBusy() const {
  const StoreScrollPage* page = mCurrentPage.Get();
  return page != nullptr && !page->CanControl();
}

void ViewStorePanel::OnClickRandomUnlockBtn() {
  StoreScrollPage* page = mCurrentPage.Get();
  // Every condition is checked before any money moves, because nothing below gives the price back.
  // A balance of exactly 150 is enough and leaves 0; 149 is refused.
  if (mClosing || page == nullptr || !page->CanControl() || !CanBuy(mUnlockPrice) || page->GetCurPageLockAmount() < 1) return;
  GameData::SetPlayerMoney(GameData::PlayerMoney() - mUnlockPrice);
  UpdateMoneyTxt(GameData::PlayerMoney());
  page->OnRandomBtnClick(mUnlockPrice);
}

void ViewStorePanel::OnClickAddMoneyRVBtn() {
  if (mClosing || PageBusy()) return;
  // Copied, together with a handle in place of `this`, so that the callback can run after the
  // panel is destroyed.
  const int amount = mUnlockPrice;
  eng::Ref<ViewStorePanel> self = this;
  // Pays when the coins land, whether or not the store is still there to show it.
  auto landed = [self, amount] {
    // The balance is read at landing, not at the press, so overlapping flights add up: two started
    // at 100 coins end at 250 and then 400.
    GameData::SetPlayerMoney(GameData::PlayerMoney() + amount);
    if (ViewStorePanel* panel = self.Get()) {
      panel->UpdateMoneyTxt(GameData::PlayerMoney());
    } else if (OV_Controller* controller = OV_Controller::Primary()) {
      // The store closed during the flight: the shop screen that replaced it counts the coins.
      if (auto* begin = controller->GetViewModule<ViewBeginPanel>(UIPanel::BeginPanel)) begin->RefreshMoney();
    }
  };
  eng::SceneObject* uiRoot = Owner().Parent();
  MoneyRewardEffect* effect = uiRoot == nullptr ? nullptr : MoneyEffectFactory::GetCoinRewardEffect(*uiRoot);
  const eng::UiButton* from = mAddMoneyRVBtn.Get();
  const eng::SceneObject* to = mMoney.Get();
  // With no effect to play or no end point for the flight, the coins are paid at once, so the
  // press is never lost.
  if (effect == nullptr || from == nullptr || to == nullptr) {
    landed();
    return;
  }
  effect->Init(from->Owner().GetTransform().Position(), to->GetTransform().Position(), kCoinCount, kCoinRadius, landed);
}

void ViewStorePanel::OnClickCloseBtn() {
  if (mClosing || PageBusy()) return;
  // Set before the slide starts, so presses during its 0.5 s are ignored; OnOpenView clears it
  // again.
  mClosing = true;
  eng::Ref<ViewStorePanel> self = this;
  // Opening the begin panel this way closes (and destroys) the store.
  auto reopenShop = [self] {
    // The slide delays this call, so the panel is looked up again and nothing happens if it has
    // gone.
    ViewStorePanel* panel = self.Get();
    OV_Controller* controller = panel == nullptr ? nullptr : panel->ViewController();
    if (controller != nullptr) controller->OpenViewAndCloseOther(UIPanel::BeginPanel, true);
  };
  eng::UiRect* main = mMain.Get();
  if (main == nullptr) {
    reopenShop();
    return;
  }
  // The opening slide may still run; the board leaves from where it is shown.
  GetWorld().Tweens().KillAllOn(*main);
  // If the opening slide was cut short, the board jumps to 955 first, so the way out covers the
  // same distance each time.
  main->SetAnchoredPosition({0.0f, kShownY});
  eng::TweenAnchoredPositionY(*main, kHiddenY, kSlideSeconds).OnComplete(reopenShop);
}
