// Easing curves: how a tween's progress (0 at its start, 1 at its end) maps to the share of the way
// from the start value to the end value. Pure functions of one float, no state, callable anywhere.
// Every curve passes through 0 at 0 and 1 at 1 exactly, so a finished tween lands on its end value
// to the bit; in between, back and elastic curves leave [0, 1] (an overshoot) on purpose. Input
// outside [0, 1] is clamped (NaN reads as 0). "In" curves start slowly, "Out" curves end slowly, "InOut" do both and
// are point-symmetric about (0.5, 0.5). The game's default is OutQuad: fast start, soft landing.
#pragma once

#include <string_view>

namespace eng {

enum class EEase {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

// The number of curves, for tables that walk all of them.
inline constexpr int kEaseCount = static_cast<int>(EEase::InOutBounce) + 1;

// The back curves' overshoot: with this value OutBack overshoots its end by 10 % of the way.
inline constexpr float kBackOvershoot = 1.70158f;

// The eased share for progress rT.
float Ease(EEase rEase, float rT);

// "OutQuad" and so on, for logs and test names.
std::string_view EaseName(EEase rEase);

}  // namespace eng
