#include "engine/ui/ui_button.h"

#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/transform.h"

namespace eng {

bool UiButton::AddClickBinding(Ref<SceneObject> rTarget, std::string rComponent, std::string rHandler) {
  const UiNamedHandler* entry = FindHandler(rComponent, rHandler);
  if (entry == nullptr) {
    Log::Error("button '" + Owner().Path() + "': component type '" + rComponent + "' has no click handler '" + rHandler + "'",
               &Owner());
    return false;
  }
  mBindings.push_back({rTarget, std::move(rComponent), std::move(rHandler), entry});
  return true;
}

void UiButton::OnUiClick(const UiPointerData& /*rData*/) {
  if (!mInteractable) return;
  // Before the actions: one of them may load a scene or close the panel this button sits on.
  PlayClickSound(GetWorld(), mClickSound);
  Click();
}

void UiButton::Click() {
  if (!mInteractable) return;
  // A handler may add bindings (a panel wiring itself up); only the ones present now run.
  const size_t count = mBindings.size();
  for (size_t i = 0; i < count; ++i) {
    const UiClickBinding binding = mBindings[i];
    RunBinding(binding);
  }
  mListeners.Call();
}

void UiButton::RunBinding(const UiClickBinding& rBinding) {
  SceneObject* target = rBinding.target.Get();
  if (target == nullptr) {
    Log::Error("button '" + Owner().Path() + "': the target of click handler '" + rBinding.handler + "' is gone", &Owner());
    return;
  }
  for (const auto& component : target->Components()) {
    if (rBinding.entry->isType(*component)) {
      rBinding.entry->call(*component);
      return;
    }
  }
  Log::Error("button '" + Owner().Path() + "': '" + target->Path() + "' has no " + rBinding.component + " for click handler '" +
                 rBinding.handler + "'",
             &Owner());
}

void UiButton::SetPressFeedback(bool rOn) {
  mPressFeedback = rOn;
  if (!rOn) EndPressLook();
}

float UiButton::PressFactor() const {
  if (mFactor == 1.0f || !mWrote || IsDead()) return 1.0f;
  return GetTransform().LocalScale() == mWritten ? mFactor : 1.0f;
}

bool UiButton::IsOwnPress(const SceneObject* rHit) const {
  for (const SceneObject* node = rHit; node != nullptr; node = node->Parent()) {
    if (node == &Owner()) return true;
    for (const auto& component : node->Components()) {
      if (dynamic_cast<const UiClickListener*>(component.get()) != nullptr) return false;
    }
  }
  return false;
}

void UiButton::OnUiPointerDown(const UiPointerData& rData) {
  if (!mPressFeedback || !mInteractable || !IsOwnPress(rData.hit)) return;
  mHeld = true;
  TweenPressTo(kPressedScale);
}

void UiButton::OnUiPointerUp(const UiPointerData& /*rData*/) {
  if (!mHeld) return;
  mHeld = false;
  TweenPressTo(1.0f);
}

void UiButton::OnDeactivated() { EndPressLook(); }

void UiButton::TweenPressTo(float rFactor) {
  // Killed where it stands: a quick second press dips again from wherever the first one had got to.
  mPressTween.Kill();
  // The tween belongs to this component, so it never calls into a button that is gone.
  mPressTween = TweenFloat(*this, mFactor, rFactor, kPressSeconds, [this](float rValue) { ApplyPressFactor(rValue); })
                    .SetEase(EEase::OutQuad);
}

void UiButton::ApplyPressFactor(float rFactor) {
  Transform& transform = GetTransform();
  // Someone else set the scale since the last write (a panel's pop-in tween, a direct write): that is
  // the object's own scale from now on, and the factor goes on top of it.
  if (!mWrote || transform.LocalScale() != mWritten) mBase = transform.LocalScale();
  mFactor = rFactor;
  mWritten = mBase * rFactor;
  mWrote = true;
  transform.SetLocalScale(mWritten);
}

void UiButton::EndPressLook() {
  mHeld = false;
  mPressTween.Kill();
  if (mFactor != 1.0f) ApplyPressFactor(1.0f);
}

}  // namespace eng
