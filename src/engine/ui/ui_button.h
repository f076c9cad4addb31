// A button: runs its click actions when the pointer system reports a click on it (a release over the
// same button that took the down) while it is interactable. A non-interactable button still takes the
// pointer (it is the nearest button of its graphics), it just does nothing.
// A click by the pointer sounds first (ui_click_sound.h: `clickSound`, "Button" by default, empty for
// none), then the actions run; Click() from code runs the actions without a sound.
// Actions run in this order: the click bindings a template holds (a named handler of a component on
// a target object, see ui_handlers.h), then the listeners added in code, each in the order added.
//
// Press feedback (on unless a template says "pressFeedback": false): while a pointer holds an
// interactable button down, the button's object shrinks to kPressedScale of its size, about its pivot
// (the game's buttons have centred pivots), over kPressSeconds, and grows back on release. It is a
// factor on top of whatever scale the object has: a panel's own scale tween (a button popping in) or a
// direct scale write during a press stays the panel's, and the button ends at the scale the panel
// gave it. Hit tests see the button at its rest size (PressFactor), so a press near an edge still
// lands on the button and clicks when released there. A press that lands on another clickable widget
// inside the button (a toggle in a drawer) is that widget's, and the button does not react.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/ui_click_sound.h"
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

class UiButton final : public Component, public UiClickListener, public UiPressListener {
 public:
  // A press shows the button at 94 % of its size, reached in 0.06 s and left as fast on release: a
  // quick, visible dip that is over before the click's own effect (a panel opening) starts to move.
  static constexpr float kPressedScale = 0.94f;
  static constexpr float kPressSeconds = 0.06f;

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

  // The audio cue of a pointer's click; empty: silent.
  const std::string& ClickSound() const { return mClickSound; }
  void SetClickSound(std::string rName) { mClickSound = std::move(rName); }

  bool PressFeedback() const { return mPressFeedback; }
  // Off: a press in progress shows the rest size at once.
  void SetPressFeedback(bool rOn);
  // The factor the press look puts on the object's scale now (1 at rest). 1 as well once anything
  // else wrote the scale since the button last did: what the object shows then is not shrunk.
  float PressFactor() const;
  // Whether a pointer holds the button down (a down on it whose up has not come yet).
  bool IsHeld() const { return mHeld; }

  void OnUiClick(const UiPointerData& rData) override;
  void OnUiPointerDown(const UiPointerData& rData) override;
  void OnUiPointerUp(const UiPointerData& rData) override;

 protected:
  // A button hidden while held would never hear its up: it is shown at rest when it comes back.
  void OnDeactivated() override;

 private:
  void RunBinding(const UiClickBinding& rBinding);
  // Whether a down on rHit (a widget at or below this button) is this button's to show: no other
  // clickable widget lies between them.
  bool IsOwnPress(const SceneObject* rHit) const;
  void TweenPressTo(float rFactor);
  void ApplyPressFactor(float rFactor);
  void EndPressLook();

  bool mInteractable = true;
  std::string mClickSound{kDefaultClickSound};
  std::vector<UiClickBinding> mBindings;
  UiListenerList<> mListeners;

  bool mPressFeedback = true;
  bool mHeld = false;
  float mFactor = 1.0f;        // the press factor last written
  glm::vec3 mBase{1.0f};       // the object's scale without the press factor
  glm::vec3 mWritten{1.0f};    // the scale last written, to tell a write of someone else's
  bool mWrote = false;         // mWritten holds something
  TweenHandle mPressTween;
};

}  // namespace eng
