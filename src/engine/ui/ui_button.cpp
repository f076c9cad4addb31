#include "engine/ui/ui_button.h"

#include "engine/log.h"
#include "engine/scene_object.h"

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

void UiButton::OnUiClick(const UiPointerData& /*rData*/) { Click(); }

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

}  // namespace eng
