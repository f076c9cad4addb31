// ViewPrizePanel: the prize shown over the reward panel (table "PrizePanel"), opened by the reward
// panel's open-prize button as a single instance without closing anything. At its first opening it
// grants the prize and saves it at once: one of the skins still locked, chosen at random from the
// World's random numbers, is unlocked and becomes the selected skin (the gift shows its colour, the
// caption its name, and its picture shows beside the gift); with every skin unlocked it pays
// kPrizeCoins coins instead (no picture). Its collect
// button (a click binding in the template) asks the open "GameCompletePanel" to show its multiplier
// part and closes this panel; with no reward panel open it only closes. The reward panel's module
// takes part through IMultiplePartUI, so this panel needs nothing else of it.
// Children: "Card/Gift" (image), "Card/Text" (text), "Card/Fabric" (image, hidden until a skin is
// won), "CollectBtn" (button).
#pragma once

#include <optional>

#include "engine/handle.h"
#include "ui_framework/ov_abstract_module.h"

namespace eng {
class UiImage;
class UiText;
}  // namespace eng
class OV_Controller;

// What the prize panel asks of the reward panel beneath it; the reward panel's module implements it.
class IMultiplePartUI {
 public:
  virtual ~IMultiplePartUI() = default;
  // Shows the multiplier bar and the bonus button and lets the bar swing.
  virtual void OpenMultiplePartUI() = 0;
};

class ViewPrizePanel final : public OV_AbstractModule {
 public:
  static constexpr int kPrizeCoins = 150;

  eng::Ref<eng::UiImage> mGift;
  eng::Ref<eng::UiText> mText;
  eng::Ref<eng::UiImage> mFabric;  // the won cover's picture, shown only when a skin is won

  const OV_BindingTable& GetBindingTable() const override;
  void OnClickCollectPrizeBtn();

  // The skin the prize unlocked, or none (coins were paid, or nothing granted yet).
  std::optional<int> GrantedSkin() const { return mGrantedSkin; }
  bool Granted() const { return mGranted; }

  // The first module of the open "GameCompletePanel" of rController that implements
  // IMultiplePartUI, or nullptr.
  static IMultiplePartUI* FindMultiplePartUI(const OV_Controller& rController);

 protected:
  void OnOpenView(const OV_ViewValues& rParameters) override;

 private:
  void GrantPrize();

  bool mGranted = false;
  std::optional<int> mGrantedSkin;
};
