/*
 * Shows the current level's number and target picture over the running game and offers a restart.
 * Both widgets are filled from GameData at each opening and not refreshed in between, so the panel
 * has to be opened again after the level changes.
 */
#include "screens/view_gaming_panel.h"

#include <string>

#include "engine/log.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "engine/world.h"
#include "game_flow/game_data.h"
#include "game_flow/game_manager.h"
#include "game_flow/level_info.h"

const OV_BindingTable& ViewGamingPanel::GetBindingTable() const {
  static const OV_BindingTable table{Bind(OV_MEMBER(ViewGamingPanel, mLevel), "Level/Text"),
                                     Bind(OV_MEMBER(ViewGamingPanel, mTarget), "Target/Image"),
                                     Bind(OV_MEMBER(ViewGamingPanel, mRetryBtn), "RetryBtn")};
  return table;
}

void ViewGamingPanel::OnInitView() {
  // The button is a child of this panel and dies with it, so the listener may hold `this`.
  if (eng::UiButton* button = mRetryBtn.Get()) button->AddClickListener([this] { OnClickRetryBtn(); });
}

void ViewGamingPanel::OnOpenView(const OV_ViewValues& /*rParameters*/) {
  // The saved counter starts from zero while the caption counts from one: a counter of 0 reads
  // "Level 1", 4 reads "Level 5".
  if (eng::UiText* text = mLevel.Get()) text->SetText("Level " + std::to_string(GameData::CurGameLevel() + 1));
  if (eng::UiImage* target = mTarget.Get()) target->SetSprite(AllLevelsInfo::TargetSpriteOf(GameData::CurIndex()));
}

void ViewGamingPanel::OnClickRetryBtn() {
  if (GameManager* manager = GameManager::Instance()) {
    manager->RestartGame();
  } else {
    eng::Log::Error("GamingPanel: no game manager to restart the game", &Owner());
  }
}
