// Sampling animation clips (animation_clip.h) and blending the sampled values. A curve answers its
// value at a time: before the first key the first value, after the last key the last value; between
// two keys a linear curve interpolates (rotations by shortest-arc slerp, since q and -q are the same
// turn) and a step curve holds the earlier key's value. ClipTime maps a state's play time to the
// clip's own time: looping clips wrap by their length, others stop at their end.
// CheckClip says what is wrong with a clip built in code or read from a file (the animator refuses to
// play a broken clip rather than read past a curve's keys). Nothing here allocates.
#pragma once

#include <optional>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/anim/animation_clip.h"

namespace eng {

// The curve's value at rTime (seconds of clip time). A curve without keys answers zero.
glm::vec4 SampleCurve(const AnimationCurve& rCurve, float rTime);

// Clip time for rTime seconds of play.
float ClipTime(const AnimationClip& rClip, float rTime);

// Rotations travel as (x, y, z, w) in a vec4.
inline glm::quat ToQuat(const glm::vec4& rValue) { return glm::quat(rValue.w, rValue.x, rValue.y, rValue.z); }
inline glm::vec4 FromQuat(const glm::quat& rValue) { return glm::vec4(rValue.x, rValue.y, rValue.z, rValue.w); }

// From rA toward rB by rT: rotations by shortest-arc slerp, positions and scales linearly.
glm::vec4 BlendValue(EAnimProperty rProperty, const glm::vec4& rA, const glm::vec4& rB, float rT);
glm::vec4 SlerpShortest(const glm::vec4& rA, const glm::vec4& rB, float rT);

// What is wrong with the clip: "curve 2 (Body/ArmL rotation): ..." or none.
std::optional<std::string> CheckClip(const AnimationClip& rClip);

std::string_view AnimPropertyName(EAnimProperty rProperty);

}  // namespace eng
