#include "screens/view_game_complete_panel.h"

#include <cmath>
#include <string>

#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_slider.h"
#include "engine/ui/ui_text.h"
#include "engine/ui/ui_tween.h"
#include "game_flow/game_data.h"
#include "game_flow/home_stage.h"
#include "game_flow/ui_panel.h"
#include "screens/money_reward_effect.h"
#include "ui_framework/ov_controller.h"
#include "ui_framework/ov_module_connector.h"

namespace {

template <class T>
eng::SceneObject* ObjectOf(const eng::Ref<T>& rWidget) {
  T* widget = rWidget.Get();
  return widget == nullptr ? nullptr : &widget->Owner();
}

void Pop(eng::SceneObject* rObject, float rSeconds, bool rOutBack) {
  if (rObject == nullptr) return;
  eng::TweenBuilder tween = eng::TweenScale(*rObject, glm::vec3(1.0f), rSeconds);
  if (rOutBack) tween.SetEase(eng::EEase::OutBack);
}

void SetScaleZero(eng::SceneObject* rObject) {
  if (rObject != nullptr) rObject->GetTransform().SetLocalScale(glm::vec3(0.0f));
}

// Places the rect at rHiddenY and slides it back to rShown.
void SlideIn(eng::UiRect* rRect, glm::vec2 rShown, float rHiddenY, float rSeconds) {
  if (rRect == nullptr) return;
  rRect->SetAnchoredPosition({rShown.x, rHiddenY});
  eng::TweenAnchoredPositionY(*rRect, rShown.y, rSeconds);
}

}  // namespace

const OV_BindingTable& ViewGameCompletePanel::GetBindingTable() const {
  static const OV_BindingTable table{
      Bind(OV_MEMBER(ViewGameCompletePanel, mBlueTop), "BlueTop"),
      Bind(OV_MEMBER(ViewGameCompletePanel, mMoney), "Money"),
      Bind(OV_MEMBER(ViewGameCompletePanel, mMoneyAmountText), "Money/Amount"),
      Bind(OV_MEMBER(ViewGameCompletePanel, mWin), "Win"),
      Bind(OV_MEMBER(ViewGameCompletePanel, mPrize), "Prize"),
      Bind(OV_MEMBER(ViewGameCompletePanel, mLightBox), "Prize/LightBox"),
      Bind(OV_MEMBER(ViewGameCompletePanel, mPrizePercentText), "Prize/PercentText"),
      Bind(OV_MEMBER(ViewGameCompletePanel, mMultipleBar), "MultipleBar"),
      Bind(OV_MEMBER(ViewGameCompletePanel, mMultipleRVBtn), "MultipleRVBtn"),
      Bind(OV_MEMBER(ViewGameCompletePanel, mMultipleRVText), "MultipleRVBtn/Text"),
      Bind(OV_MEMBER(ViewGameCompletePanel, mNextBtn), "NextBtn"),
      Bind(OV_MEMBER(ViewGameCompletePanel, mOpenPrizeBtn), "OpenPrizeBtn"),
      Bind(OV_MEMBER(ViewGameCompletePanel, mGiveUpPrizeBtn), "GiveUpPrizeBtn")};
  return table;
}

bool ViewGameCompletePanel::SetMultipleSpeed(float rSpeed) {
  if (!std::isfinite(rSpeed) || rSpeed <= 0.0f) return false;
  mMultipleSpeed = rSpeed;
  return true;
}

int ViewGameCompletePanel::MultiplierAt(float rValue) {
  if (rValue < 0.265f) return 2;
  if (rValue < 0.43f) return 3;
  if (rValue < 0.595f) return 8;
  if (rValue < 0.8f) return 5;
  return 3;
}

int ViewGameCompletePanel::GetMoneyAmount() const {
  const eng::UiSlider* bar = mMultipleBar.Get();
  return MultiplierAt(bar == nullptr ? 0.0f : bar->Value());
}

void ViewGameCompletePanel::OnInitView() {
  // The buttons are children of this panel and die with it, so the listeners may hold `this`.
  if (eng::UiButton* button = mMultipleRVBtn.Get()) button->AddClickListener([this] { OnClickMultipleRVBtn(); });
  if (eng::UiButton* button = mNextBtn.Get()) button->AddClickListener([this] { OnClickNextBtn(); });
  if (eng::UiButton* button = mOpenPrizeBtn.Get()) button->AddClickListener([this] { OnClickOpenPrizeBtn(); });
  if (eng::UiButton* button = mGiveUpPrizeBtn.Get()) button->AddClickListener([this] { OnClickGiveUpPrizeBtn(); });
  // Where the banner and the money counter belong, as the template places them; the entrance slides
  // them back here from above.
  if (const eng::UiRect* top = mBlueTop.Get()) mBlueTopShown = top->AnchoredPosition();
  if (const eng::UiRect* money = mMoney.Get()) mMoneyShown = money->AnchoredPosition();
}

void ViewGameCompletePanel::ShowPrizeProgress() {
  const int prize = GameData::PrizeProgressValue();
  if (eng::UiImage* gauge = mLightBox.Get()) gauge->SetFillAmount(static_cast<float>(prize) / 100.0f);
  if (eng::UiText* percent = mPrizePercentText.Get()) percent->SetText(std::to_string(prize) + "%");
}

void ViewGameCompletePanel::OnOpenView(const OV_ViewValues& /*rParameters*/) {
  if (eng::UiText* money = mMoneyAmountText.Get()) money->SetText(std::to_string(GameData::PlayerMoney()));
  ShowPrizeProgress();
  ShowBonus(GetMoneyAmount() * kBaseReward);
  // Opened again while showing, the entrance starts over; once paid, the panel stays as it is.
  if (mRewardTaken) return;
  StopAllSequences();
  StartSequence(SequenceOpenUI());
}

eng::Sequence ViewGameCompletePanel::SequenceOpenUI() {
  for (eng::SceneObject* object : {ObjectOf(mWin), ObjectOf(mPrize), ObjectOf(mMultipleBar), ObjectOf(mMultipleRVBtn),
                                   ObjectOf(mNextBtn), ObjectOf(mOpenPrizeBtn), ObjectOf(mGiveUpPrizeBtn)}) {
    SetScaleZero(object);
  }
  SlideIn(mBlueTop.Get(), mBlueTopShown, kBlueTopHiddenY, kSlideSeconds);
  SlideIn(mMoney.Get(), mMoneyShown, kMoneyHiddenY, kSlideSeconds);
  co_await eng::Wait(kSlideSeconds);

  // The gauge comes with the badge: the player sees how close the next prize is.
  Pop(ObjectOf(mWin), kWinPopSeconds, false);
  Pop(ObjectOf(mPrize), kWinPopSeconds, false);
  co_await eng::Wait(kWinPopSeconds);

  if (GameData::PrizeProgressValue() >= kFullPrize) {
    if (eng::SceneObject* open = ObjectOf(mOpenPrizeBtn)) open->SetActive(true);
    if (eng::SceneObject* giveUp = ObjectOf(mGiveUpPrizeBtn)) giveUp->SetActive(true);
    GameData::SetPrizeProgressValue(0);
    Pop(ObjectOf(mOpenPrizeBtn), kPopSeconds, true);
    co_await eng::Wait(kGiveUpDelay);
    Pop(ObjectOf(mGiveUpPrizeBtn), kPopSeconds, false);
    co_return;
  }
  PopMultiplierWidgets();
  co_await eng::Wait(kBarDelay);
  StartBar();
  co_await eng::Wait(kNextDelay);
  Pop(ObjectOf(mNextBtn), kPopSeconds, false);
}

eng::Sequence ViewGameCompletePanel::SequenceOpenMultiplePartUI() {
  PopMultiplierWidgets();
  co_await eng::Wait(kBarDelay);
  StartBar();
  co_await eng::Wait(kNextDelay);
  Pop(ObjectOf(mNextBtn), kPopSeconds, false);
}

void ViewGameCompletePanel::PopMultiplierWidgets() {
  Pop(ObjectOf(mMultipleBar), kPopSeconds, false);
  Pop(ObjectOf(mMultipleRVBtn), kPopSeconds, true);
}

void ViewGameCompletePanel::StartBar() {
  eng::UiSlider* bar = mMultipleBar.Get();
  if (bar == nullptr) return;
  mMultipleStart = true;
  mMultipleTweener.Kill();
  mMultipleTweener = eng::TweenSliderValue(*bar, 1.0f, 1.0f / mMultipleSpeed).SetEase(eng::EEase::Linear).SetLoops(-1, eng::ELoop::Yoyo);
}

void ViewGameCompletePanel::StopBar() {
  mMultipleTweener.Kill();
  mMultipleStart = false;
}

void ViewGameCompletePanel::OnFrame() {
  if (!mMultipleStart) return;
  // Any press stops the needle, so the bonus button's own press (the click comes on release) pays
  // the value the player stopped at.
  if (GetWorld().GetInput().PointerDownThisFrame()) StopBar();
  ShowBonus(GetMoneyAmount() * kBaseReward);
}

void ViewGameCompletePanel::ShowBonus(int rBonus) {
  // Written when the band changes, not every frame of the swing.
  if (rBonus == mShownBonus) return;
  mShownBonus = rBonus;
  if (eng::UiText* caption = mMultipleRVText.Get()) caption->SetText("+" + std::to_string(rBonus));
}

void ViewGameCompletePanel::OpenMultiplePartUI() {
  if (mMultiplePartOpened || mRewardTaken) return;
  mMultiplePartOpened = true;
  if (eng::SceneObject* open = ObjectOf(mOpenPrizeBtn)) open->SetActive(false);
  if (eng::SceneObject* giveUp = ObjectOf(mGiveUpPrizeBtn)) giveUp->SetActive(false);
  ShowPrizeProgress();
  // The prize entrance may still be waiting to pop the give-up button; the choice is made.
  StopAllSequences();
  StartSequence(SequenceOpenMultiplePartUI());
}

bool ViewGameCompletePanel::TakeReward() {
  if (mRewardTaken) return false;
  mRewardTaken = true;
  StopAllSequences();
  StopBar();
  if (eng::UiButton* button = mNextBtn.Get()) button->SetInteractable(false);
  if (eng::UiButton* button = mMultipleRVBtn.Get()) button->SetInteractable(false);
  return true;
}

void ViewGameCompletePanel::OnClickNextBtn() {
  if (!TakeReward()) return;
  GameData::SetPlayerMoney(GameData::PlayerMoney() + kBaseReward);
  GameData::SetCurGameLevel(GameData::CurGameLevel() + 1);
  MoveOn();
}

void ViewGameCompletePanel::OnClickMultipleRVBtn() {
  if (mIsGetMultipleMoney) return;
  // Read before TakeReward stops the bar: stopping keeps the value, and a click that came without a
  // press (no stop yet) pays where the needle stands now.
  const int bonus = GetMoneyAmount() * kBaseReward;
  if (!TakeReward()) return;
  mIsGetMultipleMoney = true;
  ShowBonus(bonus);
  GameData::SetPlayerMoney(GameData::PlayerMoney() + bonus);

  // The flight may land after this panel is gone: the level still advances (the reward was paid for
  // this completion), and the shop is called only while this panel still waits for it.
  eng::Ref<ViewGameCompletePanel> self = this;
  auto landed = [self] {
    GameData::SetCurGameLevel(GameData::CurGameLevel() + 1);
    ViewGameCompletePanel* panel = self.Get();
    OV_ModuleConnector* view = panel == nullptr ? nullptr : panel->ViewConnector();
    if (view != nullptr && view->isOpen && !panel->Owner().IsDestroying()) panel->MoveOn();
  };
  eng::SceneObject* uiRoot = Owner().Parent();
  MoneyRewardEffect* effect = uiRoot == nullptr ? nullptr : MoneyEffectFactory::GetCoinRewardEffect(*uiRoot);
  const eng::SceneObject* from = ObjectOf(mMultipleRVBtn);
  const eng::SceneObject* to = ObjectOf(mMoney);
  if (effect == nullptr || from == nullptr || to == nullptr) {
    // Without coins to show the player still moves on.
    landed();
    return;
  }
  effect->Init(from->GetTransform().Position(), to->GetTransform().Position(), kCoinCount, kCoinRadius, landed);
}

void ViewGameCompletePanel::OnClickOpenPrizeBtn() {
  if (mPrizeOpened || mMultiplePartOpened || mRewardTaken) return;
  OV_Controller* controller = ViewController();
  if (controller == nullptr) return;
  // Over this panel: one instance, nothing closed.
  if (controller->OpenView(UIPanel::PrizePanel, true) != nullptr) {
    mPrizeOpened = true;
  } else {
    // No prize panel to show (its template missing, already logged): the player is not stuck.
    OpenMultiplePartUI();
  }
}

void ViewGameCompletePanel::OnClickGiveUpPrizeBtn() { OpenMultiplePartUI(); }

void ViewGameCompletePanel::MoveOn() {
  StopAllSequences();
  HomeStage::CallNextClient();
  OV_ModuleConnector* connector = ViewConnector();
  // Without a shop stage the begin panel replaced this panel already.
  if (connector != nullptr && connector->isOpen) connector->CloseView();
}
