/*
 * Turns a clip's keys into a value at a given time, blends two such values and checks that a clip
 * can be sampled. Play time goes through ClipTime first; SampleCurve then finds the keys on either
 * side of the result and hands them to BlendValue, which sends rotations on to SlerpShortest. No
 * state is kept between calls. SampleCurve's search relies on rising key times, which CheckClip
 * tests, so the check belongs before the first sample.
 */
#include "engine/anim/clip_sampling.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace eng {
namespace {

std::string Number(float rValue) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(rValue));
  return text;
}

}  // namespace

glm::vec4 SlerpShortest(const glm::vec4& rA, const glm::vec4& rB, float rT) {
  glm::quat a = ToQuat(rA);
  glm::quat b = ToQuat(rB);
  float cosine = glm::dot(a, b);
  // Negating all four parts keeps the turn but flips the sign of the dot product: -0.8 becomes
  // 0.8, and the blend takes the shorter way round. Both inputs must have unit length for the
  // product to be a cosine.
  if (cosine < 0.0f) {
    b = -b;
    cosine = -cosine;
  }
  glm::quat result;
  // 0.9995 is about 1.8 degrees between the quaternions, or 3.6 degrees of turn. This branch also
  // takes a cosine rounded to just above 1, where acos would give NaN, and keeps the sine below
  // from being a zero divisor.
  if (cosine > 0.9995f) {
    // Nearly the same turn: slerp's sine ratio loses precision, and a normalised lerp is as good.
    result = glm::normalize(glm::quat(a.w + (b.w - a.w) * rT, a.x + (b.x - a.x) * rT, a.y + (b.y - a.y) * rT,
                                      a.z + (b.z - a.z) * rT));
  } else {
    const float angle = std::acos(cosine);
    const float sine = std::sin(angle);
    const float wa = std::sin((1.0f - rT) * angle) / sine;
    const float wb = std::sin(rT * angle) / sine;
    result = glm::quat(a.w * wa + b.w * wb, a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb);
  }
  return FromQuat(result);
}

glm::vec4 BlendValue(EAnimProperty rProperty, const glm::vec4& rA, const glm::vec4& rB, float rT) {
  // The ends return their input exactly, and an rT outside 0 to 1 holds the nearer end instead of
  // running past it.
  if (rT <= 0.0f) return rA;
  if (rT >= 1.0f) return rB;
  if (rProperty == EAnimProperty::Rotation) return SlerpShortest(rA, rB, rT);
  return rA + (rB - rA) * rT;
}

glm::vec4 SampleCurve(const AnimationCurve& rCurve, float rTime) {
  const std::vector<float>& times = rCurve.times;
  // The shorter of the two lists counts, so a curve with unequal lists is not read past its end.
  const size_t count = std::min(times.size(), rCurve.values.size());
  if (count == 0) return glm::vec4(0.0f);
  if (count == 1 || rTime <= times.front()) return rCurve.values.front();
  if (rTime >= times[count - 1]) return rCurve.values[count - 1];
  // The first key after rTime; the one before it starts the segment.
  const size_t next = static_cast<size_t>(std::upper_bound(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(count), rTime) -
                                          times.begin());
  const size_t prev = next - 1;
  if (rCurve.interpolation == EKeyInterpolation::Step) return rCurve.values[prev];
  const float span = times[next] - times[prev];
  const float t = span > 0.0f ? (rTime - times[prev]) / span : 1.0f;
  return BlendValue(rCurve.property, rCurve.values[prev], rCurve.values[next], t);
}

float ClipTime(const AnimationClip& rClip, float rTime) {
  // Written as a negation so that a NaN length also answers 0; it also keeps a zero length out of
  // fmod.
  if (!(rClip.length > 0.0f)) return 0.0f;
  if (rClip.loop) {
    // fmod keeps the sign of rTime, so with length 2 a time of -0.5 stays -0.5 and the next line
    // makes it 1.5. A time of exactly 2 gives 0: a loop's end is its start.
    const float wrapped = std::fmod(rTime, rClip.length);
    return wrapped < 0.0f ? wrapped + rClip.length : wrapped;
  }
  return std::clamp(rTime, 0.0f, rClip.length);
}

std::string_view AnimPropertyName(EAnimProperty rProperty) {
  switch (rProperty) {
    case EAnimProperty::Position: return "position";
    case EAnimProperty::Rotation: return "rotation";
    case EAnimProperty::Scale: return "scale";
  }
  return "?";
}

// Reports the first problem found, curve by curve.
std::optional<std::string> CheckClip(const AnimationClip& rClip) {
  if (!std::isfinite(rClip.length) || rClip.length < 0.0f) return "its length must be a number of seconds of 0 or more";
  for (size_t i = 0; i < rClip.curves.size(); ++i) {
    const AnimationCurve& curve = rClip.curves[i];
    // Looking at the last time alone is enough, since the loop below refuses times that do not
    // rise.
    if (!curve.times.empty() && curve.times.back() > rClip.length) {
      return "its length " + Number(rClip.length) + " s ends before the last key of curve " + std::to_string(i) +
             " at " + Number(curve.times.back()) + " s";
    }
    const std::string where = "curve " + std::to_string(i) + " ('" + curve.path + "' " + std::string(AnimPropertyName(curve.property)) + ")";
    if (curve.times.empty()) return where + " has no keys";
    if (curve.times.size() != curve.values.size()) {
      return where + " has " + std::to_string(curve.times.size()) + " key times but " + std::to_string(curve.values.size()) + " values";
    }
    for (size_t k = 0; k < curve.times.size(); ++k) {
      if (!std::isfinite(curve.times[k]) || curve.times[k] < 0.0f) return where + ": key " + std::to_string(k) + " has a bad time";
      if (k > 0 && curve.times[k] <= curve.times[k - 1]) return where + ": key times must rise, key " + std::to_string(k) + " does not";
      const glm::vec4& value = curve.values[k];
      if (!std::isfinite(value.x) || !std::isfinite(value.y) || !std::isfinite(value.z) || !std::isfinite(value.w)) {
        return where + ": key " + std::to_string(k) + " has a value that is not a number";
      }
      // The dot product is the squared length, so 1e-12 stands for a length of 1e-6, the limit
      // ReadKey uses too.
      if (curve.property == EAnimProperty::Rotation && glm::dot(value, value) < 1e-12f) {
        return where + ": key " + std::to_string(k) + " is a zero quaternion";
      }
    }
    for (size_t j = 0; j < i; ++j) {
      if (rClip.curves[j].path == curve.path && rClip.curves[j].property == curve.property) {
        return where + " keys the same value as curve " + std::to_string(j);
      }
    }
  }
  return std::nullopt;
}

}  // namespace eng
