// Tweens: timed changes of a value from its current value to a target, eased.
// (Being written: the full contract and operations follow in this header.)
#pragma once

namespace eng {

class TweenSystem {
 public:
  // Advances every running tween by rDelta seconds of scaled game time; runs completion actions.
  void Advance(float rDelta);
};

}  // namespace eng
