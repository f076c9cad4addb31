// A slider: a value kept inside [min, max] (0..1 by default), shown by a fill rect that stretches from
// the start edge to the value and a handle rect that sits at the value (both optional, usually
// children). A changed value calls the change listeners with the new value unless the code asks for a
// silent change. The game drives its sliders from code (a tween of the value); a slider does not take
// the pointer.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/ui/ui_listeners.h"

namespace eng {

class UiRect;

enum class ESliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class UiSlider final : public Component {
 public:
  float Value() const { return mValue; }
  // Clamped to the range; a value that is not a number is refused with an error (false).
  bool SetValue(float rValue, bool rNotify = true);
  float Min() const { return mMin; }
  float Max() const { return mMax; }
  // min < max, both finite; the value is clamped into the new range.
  bool SetRange(float rMin, float rMax);
  static std::optional<std::string> CheckRange(float rMin, float rMax);
  // 0 at min, 1 at max.
  float NormalizedValue() const { return (mValue - mMin) / (mMax - mMin); }
  bool SetNormalizedValue(float rValue, bool rNotify = true) { return SetValue(mMin + rValue * (mMax - mMin), rNotify); }

  ESliderDirection Direction() const { return mDirection; }
  void SetDirection(ESliderDirection rDirection);
  UiRect* Fill() const { return mFill.Get(); }
  UiRect* Handle() const { return mHandle.Get(); }
  void SetFill(UiRect* rFill);
  void SetHandle(UiRect* rHandle);

  int AddChangeListener(std::function<void(float)> rListener) { return mListeners.Add(std::move(rListener)); }
  void RemoveChangeListener(int rToken) { mListeners.Remove(rToken); }

 private:
  void ShowValue();

  float mValue = 0.0f;
  float mMin = 0.0f;
  float mMax = 1.0f;
  ESliderDirection mDirection = ESliderDirection::LeftToRight;
  Ref<UiRect> mFill;
  Ref<UiRect> mHandle;
  UiListenerList<float> mListeners;
};

}  // namespace eng
