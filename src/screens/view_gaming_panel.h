// ViewGamingPanel: the overlay during a level (table "GamingPanel"): the level caption
// "Level <counter + 1>" and a retry button that restarts the game from its start-up scene with the
// level unchanged, and a card with the outfit the client asked for (the level table's target sprite
// of the level), so the player can look back at what they are making. Children: "Level/Text"
// (text), "Target/Image" (image), "RetryBtn" (button).
#pragma once

#include "engine/handle.h"
#include "ui_framework/ov_abstract_module.h"

namespace eng {
class UiButton;
class UiImage;
class UiText;
}  // namespace eng

class ViewGamingPanel final : public OV_AbstractModule {
 public:
  eng::Ref<eng::UiText> mLevel;
  eng::Ref<eng::UiImage> mTarget;
  eng::Ref<eng::UiButton> mRetryBtn;

  const OV_BindingTable& GetBindingTable() const override;
  void OnClickRetryBtn();

 protected:
  void OnInitView() override;
  void OnOpenView(const OV_ViewValues& rParameters) override;
};
