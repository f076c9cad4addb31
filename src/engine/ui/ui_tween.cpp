/*
 * Starts tweens in the World of the given widget, passing the widget as owner along with lambdas
 * that write each step's value to it.
 */
#include "engine/ui/ui_tween.h"

#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_slider.h"

namespace eng {

// The setters hold raw pointers: the tween system never calls them once the owner is gone.
TweenBuilder TweenAnchoredPosition(UiRect& rRect, glm::vec2 rTo, float rDuration) {
  UiRect* rect = &rRect;
  return rRect.GetWorld().Tweens().Vec2(
      rRect, [rect] { return rect->AnchoredPosition(); }, [rect](glm::vec2 rValue) { rect->SetAnchoredPosition(rValue); }, rTo,
      rDuration);
}

// Takes x afresh at each step: if x has moved to 30, a step at y 5 sets (30, 5).
TweenBuilder TweenAnchoredPositionY(UiRect& rRect, float rToY, float rDuration) {
  UiRect* rect = &rRect;
  return rRect.GetWorld().Tweens().Float(rRect, rRect.AnchoredPosition().y, rToY, rDuration, [rect](float rY) {
    rect->SetAnchoredPosition({rect->AnchoredPosition().x, rY});
  });
}

// The start is a number read at this call, not a getter as for Vec2.
TweenBuilder TweenSliderValue(UiSlider& rSlider, float rTo, float rDuration) {
  UiSlider* slider = &rSlider;
  return rSlider.GetWorld().Tweens().Float(rSlider, rSlider.Value(), rTo, rDuration,
                                           [slider](float rValue) { slider->SetValue(rValue, false); });
}

}  // namespace eng
