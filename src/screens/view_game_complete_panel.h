// ViewGameCompletePanel: the reward after a finished level (table "GameCompletePanel"), opened by the
// shop once the client took the parcel. It shows the saved money and the prize gauge, brings its
// parts in one after another, then offers two ways out: the next button pays 20 coins; the bonus
// button pays 20 times the multiplier of a bar that swings until the first press anywhere. Either
// way the saved level advances by one and the shop is asked for its next client (HomeStage), then
// the panel closes; after the bonus that happens once its flight of coins reached the money counter.
// With a saved prize progress of 100 or more the panel first offers the prize (open it, or give it
// up) and saves the progress as 0; either choice then brings the multiplier part, with the gauge
// showing the emptied progress.
// Timeline from opening, multiplier path: 0 s banner and money slide in (0.3 s); 0.3 s win badge and
// prize gauge pop (0.2 s); 0.5 s bar and bonus button pop; 0.8 s the bar swings; 2.8 s the next
// button pops. Prize path: 0.5 s open-prize button pops, 2.5 s the give-up button.
// One completion pays one reward and advances the level once, whatever is pressed in whatever order:
// the first payment disables both reward buttons and stops the entrance.
// Bar bands (slider value v, each bound exclusive above): < 0.265 x2, < 0.43 x3, < 0.595 x8, < 0.8 x5,
// else x3. One sweep of the bar lasts 1 / mMultipleSpeed seconds (the template may set the speed).
// Children: "BlueTop", "Money[/Amount]", "Win", "Prize[/LightBox, /PercentText]", "MultipleBar",
// "MultipleRVBtn[/Text]", "NextBtn", "OpenPrizeBtn", "GiveUpPrizeBtn" (the last two inactive).
#pragma once

#include <glm/glm.hpp>

#include "engine/handle.h"
#include "engine/sequence.h"
#include "engine/tween/tween_system.h"
#include "screens/view_prize_panel.h"
#include "ui_framework/ov_abstract_module.h"

namespace eng {
class UiButton;
class UiImage;
class UiRect;
class UiSlider;
class UiText;
}  // namespace eng

class ViewGameCompletePanel final : public OV_AbstractModule, public IMultiplePartUI {
 public:
  static constexpr int kBaseReward = 20;
  static constexpr int kCoinCount = 20;
  static constexpr float kCoinRadius = 200.0f;
  static constexpr float kBlueTopHiddenY = 460.0f;
  static constexpr float kMoneyHiddenY = 160.0f;
  static constexpr float kSlideSeconds = 0.3f;
  static constexpr float kWinPopSeconds = 0.2f;
  static constexpr float kPopSeconds = 0.3f;
  static constexpr float kBarDelay = 0.3f;   // from the bonus button's pop to the swing
  static constexpr float kNextDelay = 2.0f;  // from the swing to the next button's pop
  static constexpr float kGiveUpDelay = 2.0f;
  static constexpr int kFullPrize = 100;

  eng::Ref<eng::UiRect> mBlueTop;
  eng::Ref<eng::UiRect> mMoney;
  eng::Ref<eng::UiText> mMoneyAmountText;
  eng::Ref<eng::UiRect> mWin;
  eng::Ref<eng::UiRect> mPrize;
  eng::Ref<eng::UiImage> mLightBox;
  eng::Ref<eng::UiText> mPrizePercentText;
  eng::Ref<eng::UiSlider> mMultipleBar;
  eng::Ref<eng::UiButton> mMultipleRVBtn;
  eng::Ref<eng::UiText> mMultipleRVText;
  eng::Ref<eng::UiButton> mNextBtn;
  eng::Ref<eng::UiButton> mOpenPrizeBtn;
  eng::Ref<eng::UiButton> mGiveUpPrizeBtn;
  eng::TweenHandle mMultipleTweener;
  bool mMultipleStart = false;
  bool mIsGetMultipleMoney = false;

  const OV_BindingTable& GetBindingTable() const override;

  float MultipleSpeed() const { return mMultipleSpeed; }
  // Refuses (false) a speed that is not a positive finite number.
  bool SetMultipleSpeed(float rSpeed);

  // The multiplier of the bar's current value.
  int GetMoneyAmount() const;
  static int MultiplierAt(float rValue);

  // Hides the prize choice and plays the multiplier part: bar and bonus button pop, the bar swings
  // 0.3 s later, the next button pops 2 s after that. Once per panel.
  void OpenMultiplePartUI() override;
  void OnClickNextBtn();
  void OnClickMultipleRVBtn();
  void OnClickOpenPrizeBtn();
  void OnClickGiveUpPrizeBtn();

  // Whether a reward was taken (by either button).
  bool RewardTaken() const { return mRewardTaken; }

 protected:
  void OnInitView() override;
  void OnOpenView(const OV_ViewValues& rParameters) override;
  void OnFrame() override;

 private:
  eng::Sequence SequenceOpenUI();
  eng::Sequence SequenceOpenMultiplePartUI();
  // The bar and the bonus button grow in.
  void PopMultiplierWidgets();
  void StartBar();
  void StopBar();
  // The gauge and its percentage from the saved prize progress: at open, and again once a prize was
  // chosen (it was saved as 0 then).
  void ShowPrizeProgress();
  // The bonus button's caption "+<bonus>".
  void ShowBonus(int rBonus);
  // Marks the one reward as taken: both reward buttons stop acting and nothing more pops in.
  bool TakeReward();
  // The shop's next client, then this panel closes.
  void MoveOn();

  float mMultipleSpeed = 1.0f;
  bool mRewardTaken = false;
  bool mMultiplePartOpened = false;
  bool mPrizeOpened = false;
  int mShownBonus = -1;
  glm::vec2 mBlueTopShown{0.0f};
  glm::vec2 mMoneyShown{0.0f};
};
