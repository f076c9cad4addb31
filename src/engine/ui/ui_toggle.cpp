/*
 * Clicks and code both change the state through SetIsOn, which updates the mark before calling
 * listeners.
 */
#include "engine/ui/ui_toggle.h"

#include "engine/scene_object.h"

namespace eng {

void UiToggle::SetIsOn(bool rOn, bool rNotify) {
  // Ends the recursion when a listener sets the same state again.
  if (mOn == rOn) return;
  mOn = rOn;
  ShowMark();
  if (rNotify) mListeners.Call(mOn);
}

void UiToggle::SetMark(SceneObject* rMark) {
  mMark = rMark;
  ShowMark();
}

void UiToggle::ShowMark() {
  if (SceneObject* mark = mMark.Get()) mark->SetActive(mOn);
}

void UiToggle::OnUiClick(const UiPointerData& /*rData*/) {
  if (!mInteractable) return;
  SetIsOn(!mOn);
  PlayClickSound(GetWorld(), mClickSound);
}

}  // namespace eng
