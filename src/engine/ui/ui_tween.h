// Tweens of UI values, on the World's tween system (engine/tween/tween_system.h): a rect's anchored
// position (both axes, or only y while x stays whatever it is at each step) and a slider's value. The
// start value is read now; the tween ends quietly when the widget's object is destroyed. Durations
// are seconds of game time; the builder sets easing, loops and completion actions as for any tween.
#pragma once

#include <glm/glm.hpp>

#include "engine/tween/tween_system.h"

namespace eng {

class UiRect;
class UiSlider;

TweenBuilder TweenAnchoredPosition(UiRect& rRect, glm::vec2 rTo, float rDuration);
TweenBuilder TweenAnchoredPositionY(UiRect& rRect, float rToY, float rDuration);
// Writes the value silently (no change listeners), as a game drives a gauge.
TweenBuilder TweenSliderValue(UiSlider& rSlider, float rTo, float rDuration);

}  // namespace eng
