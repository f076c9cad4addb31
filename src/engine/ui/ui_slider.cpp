/*
 * Keeps a value inside its range and shows it through the anchors of the fill and handle rects.
 * Changes to the value, range, direction or rects go through ShowValue, and listeners are called
 * after it, so they find the rects already in place.
 */
#include "engine/ui/ui_slider.h"

#include <cmath>

#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/ui/ui_format.h"
#include "engine/ui/ui_rect.h"

namespace eng {

bool UiSlider::SetValue(float rValue, bool rNotify) {
  // NaN would slip through both comparisons of the clamp; infinities are simply clamped to a
  // bound.
  if (std::isnan(rValue)) {
    Log::Error("slider '" + Owner().Path() + "': value is not a number", &Owner());
    return false;
  }
  const float clamped = rValue < mMin ? mMin : (rValue > mMax ? mMax : rValue);
  // An unchanged value succeeds without calling listeners, so a listener that sets the same value
  // again does not loop.
  if (clamped == mValue) return true;
  mValue = clamped;
  ShowValue();
  if (rNotify) mListeners.Call(mValue);
  return true;
}

std::optional<std::string> UiSlider::CheckRange(float rMin, float rMax) {
  // The strict min < max keeps the divisor in NormalizedValue from being zero.
  if (std::isfinite(rMin) && std::isfinite(rMax) && rMin < rMax) return std::nullopt;
  return "range " + FormatNumber(rMin) + ".." + FormatNumber(rMax) + " needs finite bounds with min < max";
}

bool UiSlider::SetRange(float rMin, float rMax) {
  if (auto problem = CheckRange(rMin, rMax)) {
    Log::Error("slider '" + Owner().Path() + "': " + *problem, &Owner());
    return false;
  }
  mMin = rMin;
  mMax = rMax;
  const float clamped = mValue < mMin ? mMin : (mValue > mMax ? mMax : mValue);
  const bool changed = clamped != mValue;
  mValue = clamped;
  // Needed even if the value stays: 5 sits at 0.5 in 0..10 but at 0.25 in 0..20.
  ShowValue();
  if (changed) mListeners.Call(mValue);
  return true;
}

void UiSlider::SetDirection(ESliderDirection rDirection) {
  mDirection = rDirection;
  ShowValue();
}

void UiSlider::SetFill(UiRect* rFill) {
  mFill = rFill;
  ShowValue();
}

void UiSlider::SetHandle(UiRect* rHandle) {
  mHandle = rHandle;
  ShowValue();
}

void UiSlider::ShowValue() {
  const bool vertical = mDirection == ESliderDirection::BottomToTop || mDirection == ESliderDirection::TopToBottom;
  const bool reversed = mDirection == ESliderDirection::RightToLeft || mDirection == ESliderDirection::TopToBottom;
  const int axis = vertical ? 1 : 0;
  const float t = NormalizedValue();
  // For RightToLeft at 0.3 this gives 0.7: the fill spans 0.7..1 and the handle sits at 0.7.
  // Anchors on the other axis are kept.
  const float at = reversed ? 1.0f - t : t;
  if (UiRect* fill = mFill.Get()) {
    glm::vec2 low = fill->AnchorMin();
    glm::vec2 high = fill->AnchorMax();
    low[axis] = reversed ? at : 0.0f;
    high[axis] = reversed ? 1.0f : at;
    fill->SetAnchors(low, high);
  }
  if (UiRect* handle = mHandle.Get()) {
    glm::vec2 low = handle->AnchorMin();
    glm::vec2 high = handle->AnchorMax();
    low[axis] = at;
    high[axis] = at;
    handle->SetAnchors(low, high);
  }
}

}  // namespace eng

