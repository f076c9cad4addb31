// ViewGameFailPanel: the failure screen of a level (table "GameFailPanel"), opened by table name.
// At each opening the title pops in at once (0.3 s), the skip button 0.4 s later and the retry
// button 2.4 s later (0.3 s each, out-back), so the player sees the skip offer first. Skip saves
// the level counter + 1 and loads that level's scene; retry loads the scene of the unchanged level.
// Both go straight to the scene (no transition mask) and replace this full-screen panel with the
// gaming panel, whose caption then names the level being played. Children: "Title" (rect),
// "SkipBtn" and "RetryBtn" (buttons).
#pragma once

#include "engine/handle.h"
#include "engine/sequence.h"
#include "ui_framework/ov_abstract_module.h"

namespace eng {
class UiButton;
class UiRect;
}  // namespace eng

class ViewGameFailPanel final : public OV_AbstractModule {
 public:
  static constexpr float kPopSeconds = 0.3f;
  static constexpr float kSkipDelay = 0.4f;   // after the opening
  static constexpr float kRetryDelay = 2.0f;  // after the skip button started to grow

  eng::Ref<eng::UiRect> mTitle;
  eng::Ref<eng::UiButton> mSkipBtn;
  eng::Ref<eng::UiButton> mRetryBtn;

  const OV_BindingTable& GetBindingTable() const override;
  void OnClickSkipBtn();
  void OnClickRetryBtn();

 protected:
  void OnInitView() override;
  void OnOpenView(const OV_ViewValues& rParameters) override;

 private:
  eng::Sequence SequenceOpenUI();
  // Advances the saved level counter by rAdvance, shows the gaming panel in place of this one and
  // loads the level scene of the counter.
  void PlayLevel(int rAdvance);
};
