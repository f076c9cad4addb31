// A toggle: an on/off switch. A click (while interactable) flips it; every change, by click or by code,
// calls the change listeners with the new state, unless the code asks for a silent change. The
// optional mark object (a check mark) is active exactly while the toggle is on.
// A click by the pointer sounds like a button's (ui_click_sound.h), after the flip: the Sound toggle
// turned off is silent at once, turned on it is heard.
#pragma once

#include <functional>
#include <string>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/ui/ui_click_sound.h"
#include "engine/ui/ui_listeners.h"
#include "engine/ui/ui_pointer.h"

namespace eng {

class SceneObject;

class UiToggle final : public Component, public UiClickListener {
 public:
  bool IsOn() const { return mOn; }
  // Listeners run only when the state really changes and rNotify is set.
  void SetIsOn(bool rOn, bool rNotify = true);
  bool Interactable() const { return mInteractable; }
  void SetInteractable(bool rOn) { mInteractable = rOn; }

  // The audio cue of a pointer's click; empty: silent.
  const std::string& ClickSound() const { return mClickSound; }
  void SetClickSound(std::string rName) { mClickSound = std::move(rName); }

  SceneObject* Mark() const { return mMark.Get(); }
  void SetMark(SceneObject* rMark);

  int AddChangeListener(std::function<void(bool)> rListener) { return mListeners.Add(std::move(rListener)); }
  void RemoveChangeListener(int rToken) { mListeners.Remove(rToken); }

  void OnUiClick(const UiPointerData& rData) override;

 private:
  void ShowMark();

  bool mOn = false;
  bool mInteractable = true;
  std::string mClickSound{kDefaultClickSound};
  Ref<SceneObject> mMark;
  UiListenerList<bool> mListeners;
};

}  // namespace eng
