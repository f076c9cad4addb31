#include "engine/tween/easing.h"

#include <cmath>
#include <numbers>

namespace eng {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The polynomial families share one shape: t^n in, its mirror out, and both halves scaled into
// [0, 0.5] and [0.5, 1] for in-out.
// Small whole powers by multiplication: std::pow would cost several times the rest of a tween step.
float Power(float rBase, int rPower) {
  float result = rBase;
  for (int i = 1; i < rPower; ++i) result *= rBase;
  return result;
}
float InPower(float rT, int rPower) { return Power(rT, rPower); }
float OutPower(float rT, int rPower) { return 1.0f - Power(1.0f - rT, rPower); }
float InOutPower(float rT, int rPower) {
  // 2^(n-1) t^n = (2t)^n / 2
  if (rT < 0.5f) return Power(2.0f * rT, rPower) * 0.5f;
  return 1.0f - Power(-2.0f * rT + 2.0f, rPower) * 0.5f;
}

float OutBounce(float rT) {
  // Four parabolic arcs of falling heights; 7.5625 = (2.75)^2 makes the first arc reach 1 at
  // t = 1 / 2.75, and each later arc is centred in its span and peaks lower.
  constexpr float kScale = 7.5625f;
  constexpr float kSpan = 2.75f;
  if (rT < 1.0f / kSpan) return kScale * rT * rT;
  if (rT < 2.0f / kSpan) {
    const float u = rT - 1.5f / kSpan;
    return kScale * u * u + 0.75f;
  }
  if (rT < 2.5f / kSpan) {
    const float u = rT - 2.25f / kSpan;
    return kScale * u * u + 0.9375f;
  }
  const float u = rT - 2.625f / kSpan;
  return kScale * u * u + 0.984375f;
}

float Curve(EEase rEase, float t) {
  constexpr float s = kBackOvershoot;
  // The in-out back curve uses a larger overshoot so each half overshoots as much as the whole
  // one-sided curve does (1.525 is the customary factor).
  constexpr float sInOut = kBackOvershoot * 1.525f;
  // Elastic: a sine of period 0.3 (in, out) or 0.45 (in-out) under an exponential envelope.
  constexpr float kElasticStep = 2.0f * kPi / 3.0f;
  constexpr float kElasticInOutStep = 2.0f * kPi / 4.5f;
  switch (rEase) {
    case EEase::Linear: return t;
    case EEase::InSine: return 1.0f - std::cos(t * kPi * 0.5f);
    case EEase::OutSine: return std::sin(t * kPi * 0.5f);
    case EEase::InOutSine: return -(std::cos(kPi * t) - 1.0f) * 0.5f;
    case EEase::InQuad: return InPower(t, 2);
    case EEase::OutQuad: return OutPower(t, 2);
    case EEase::InOutQuad: return InOutPower(t, 2);
    case EEase::InCubic: return InPower(t, 3);
    case EEase::OutCubic: return OutPower(t, 3);
    case EEase::InOutCubic: return InOutPower(t, 3);
    case EEase::InQuart: return InPower(t, 4);
    case EEase::OutQuart: return OutPower(t, 4);
    case EEase::InOutQuart: return InOutPower(t, 4);
    case EEase::InQuint: return InPower(t, 5);
    case EEase::OutQuint: return OutPower(t, 5);
    case EEase::InOutQuint: return InOutPower(t, 5);
    case EEase::InExpo: return std::exp2(10.0f * t - 10.0f);
    case EEase::OutExpo: return 1.0f - std::exp2(-10.0f * t);
    case EEase::InOutExpo:
      return t < 0.5f ? std::exp2(20.0f * t - 10.0f) * 0.5f : (2.0f - std::exp2(-20.0f * t + 10.0f)) * 0.5f;
    case EEase::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
    case EEase::OutCirc: return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
    case EEase::InOutCirc:
      return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) * 0.5f
                      : (std::sqrt(1.0f - (-2.0f * t + 2.0f) * (-2.0f * t + 2.0f)) + 1.0f) * 0.5f;
    case EEase::InBack: return (s + 1.0f) * t * t * t - s * t * t;
    case EEase::OutBack: {
      const float u = t - 1.0f;
      return 1.0f + (s + 1.0f) * u * u * u + s * u * u;
    }
    case EEase::InOutBack: {
      if (t < 0.5f) {
        const float u = 2.0f * t;
        return u * u * ((sInOut + 1.0f) * u - sInOut) * 0.5f;
      }
      const float u = 2.0f * t - 2.0f;
      return (u * u * ((sInOut + 1.0f) * u + sInOut) + 2.0f) * 0.5f;
    }
    case EEase::InElastic:
      return -std::exp2(10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * kElasticStep);
    case EEase::OutElastic:
      return std::exp2(-10.0f * t) * std::sin((10.0f * t - 0.75f) * kElasticStep) + 1.0f;
    case EEase::InOutElastic:
      return t < 0.5f ? -std::exp2(20.0f * t - 10.0f) * std::sin((20.0f * t - 11.125f) * kElasticInOutStep) * 0.5f
                      : std::exp2(-20.0f * t + 10.0f) * std::sin((20.0f * t - 11.125f) * kElasticInOutStep) * 0.5f + 1.0f;
    case EEase::InBounce: return 1.0f - OutBounce(1.0f - t);
    case EEase::OutBounce: return OutBounce(t);
    case EEase::InOutBounce:
      return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) * 0.5f : (1.0f + OutBounce(2.0f * t - 1.0f)) * 0.5f;
  }
  return t;
}

}  // namespace

float Ease(EEase rEase, float rT) {
  // The ends are pinned rather than computed: the expo, elastic and bounce formulas only come
  // within rounding of 0 and 1 there, and a finished tween must sit exactly on its end value.
  // `!(rT > 0)` also catches NaN.
  if (!(rT > 0.0f)) return 0.0f;
  if (rT >= 1.0f) return 1.0f;
  return Curve(rEase, rT);
}

std::string_view EaseName(EEase rEase) {
  static constexpr std::string_view kNames[kEaseCount] = {
      "Linear",
      "InSine", "OutSine", "InOutSine",
      "InQuad", "OutQuad", "InOutQuad",
      "InCubic", "OutCubic", "InOutCubic",
      "InQuart", "OutQuart", "InOutQuart",
      "InQuint", "OutQuint", "InOutQuint",
      "InExpo", "OutExpo", "InOutExpo",
      "InCirc", "OutCirc", "InOutCirc",
      "InBack", "OutBack", "InOutBack",
      "InElastic", "OutElastic", "InOutElastic",
      "InBounce", "OutBounce", "InOutBounce",
  };
  const int index = static_cast<int>(rEase);
  if (index < 0 || index >= kEaseCount) return "unknown ease";
  return kNames[index];
}

}  // namespace eng
