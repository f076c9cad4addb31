#include "screens/view_game_fail_panel.h"

#include <glm/glm.hpp>

#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_rect.h"
#include "game_flow/game_data.h"
#include "game_flow/game_manager.h"
#include "game_flow/ui_panel.h"
#include "ui_framework/ov_controller.h"

namespace {

template <class T>
eng::SceneObject* ObjectOf(const eng::Ref<T>& rWidget) {
  T* widget = rWidget.Get();
  return widget == nullptr ? nullptr : &widget->Owner();
}

void Pop(eng::SceneObject* rObject, bool rOutBack) {
  if (rObject == nullptr) return;
  eng::TweenBuilder tween = eng::TweenScale(*rObject, glm::vec3(1.0f), ViewGameFailPanel::kPopSeconds);
  if (rOutBack) tween.SetEase(eng::EEase::OutBack);
}

}  // namespace

const OV_BindingTable& ViewGameFailPanel::GetBindingTable() const {
  static const OV_BindingTable table{Bind(OV_MEMBER(ViewGameFailPanel, mTitle), "Title"),
                                     Bind(OV_MEMBER(ViewGameFailPanel, mSkipBtn), "SkipBtn"),
                                     Bind(OV_MEMBER(ViewGameFailPanel, mRetryBtn), "RetryBtn")};
  return table;
}

void ViewGameFailPanel::OnInitView() {
  // The buttons are children of this panel and die with it, so the listeners may hold `this`.
  if (eng::UiButton* skip = mSkipBtn.Get()) skip->AddClickListener([this] { OnClickSkipBtn(); });
  if (eng::UiButton* retry = mRetryBtn.Get()) retry->AddClickListener([this] { OnClickRetryBtn(); });
}

void ViewGameFailPanel::OnOpenView(const OV_ViewValues& /*rParameters*/) {
  // An open of the panel that is already showing starts the entrance over instead of running two.
  StopAllSequences();
  for (eng::SceneObject* object : {ObjectOf(mTitle), ObjectOf(mSkipBtn), ObjectOf(mRetryBtn)}) {
    if (object != nullptr) GetWorld().Tweens().KillAllOn(*object);
  }
  StartSequence(SequenceOpenUI());
}

eng::Sequence ViewGameFailPanel::SequenceOpenUI() {
  // The sequence belongs to this component and never resumes after it is gone; the widgets are
  // looked up again after each wait all the same, as they are separate objects.
  for (eng::SceneObject* object : {ObjectOf(mTitle), ObjectOf(mSkipBtn), ObjectOf(mRetryBtn)}) {
    if (object != nullptr) object->GetTransform().SetLocalScale(glm::vec3(0.0f));
  }
  Pop(ObjectOf(mTitle), false);
  co_await eng::Wait(kSkipDelay);
  Pop(ObjectOf(mSkipBtn), true);
  co_await eng::Wait(kRetryDelay);
  Pop(ObjectOf(mRetryBtn), true);
}

void ViewGameFailPanel::OnClickSkipBtn() { PlayLevel(1); }

void ViewGameFailPanel::OnClickRetryBtn() { PlayLevel(0); }

void ViewGameFailPanel::PlayLevel(int rAdvance) {
  GameManager* manager = GameManager::Instance();
  if (manager == nullptr) {
    // Nothing is saved either: a skipped level that is never loaded would be lost to the player.
    eng::Log::Error("GameFailPanel: no game manager to load the level", &Owner());
    return;
  }
  if (rAdvance != 0) GameData::SetCurGameLevel(GameData::CurGameLevel() + rAdvance);
  // This panel covers the whole screen and would keep the next try from being played; the gaming
  // panel takes its place (closing this one) before the scene changes.
  if (OV_Controller* controller = ViewController()) controller->OpenViewAndCloseOther(UIPanel::GamingPanel, true);
  manager->LoadSceneByLevel();
}
