// A button: runs its click actions when the pointer system reports a click on it (a release over the
// same button that took the down) while it is interactable. A non-interactable button still takes the
// pointer (it is the nearest button of its graphics), it just does nothing.
// Actions run in this order: the click bindings a template holds (a named handler of a component on
// a target object, see ui_handlers.h), then the listeners added in code, each in the order added.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/ui/ui_handlers.h"
#include "engine/ui/ui_listeners.h"
#include "engine/ui/ui_pointer.h"

namespace eng {

class SceneObject;

struct UiClickBinding {
  Ref<SceneObject> target;
  std::string component;  // the component type, as registered with its handlers
  std::string handler;
  const UiNamedHandler* entry = nullptr;
};

class UiButton final : public Component, public UiClickListener {
 public:
  bool Interactable() const { return mInteractable; }
  void SetInteractable(bool rOn) { mInteractable = rOn; }

  int AddClickListener(std::function<void()> rListener) { return mListeners.Add(std::move(rListener)); }
  void RemoveClickListener(int rToken) { mListeners.Remove(rToken); }
  int ClickListenerCount() const { return mListeners.Count(); }

  // Binds a click to a named handler of a component type on rTarget. Refused (error logged, false)
  // when the type has no handler of that name.
  bool AddClickBinding(Ref<SceneObject> rTarget, std::string rComponent, std::string rHandler);
  std::span<const UiClickBinding> ClickBindings() const { return mBindings; }

  // Does what a click does: the actions run when interactable, nothing happens otherwise.
  void Click();

  void OnUiClick(const UiPointerData& rData) override;

 private:
  void RunBinding(const UiClickBinding& rBinding);

  bool mInteractable = true;
  std::vector<UiClickBinding> mBindings;
  UiListenerList<> mListeners;
};

}  // namespace eng
