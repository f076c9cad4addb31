// Animation clips: plain data that keys the local position, rotation and scale of objects below the
// animated object, named by their path from it ("" is the animated object itself, "Body/ArmL" a
// grandchild). A clip comes from a glTF file's node animations or is written in a document.
// Times are seconds from the clip's start, ascending. Rotations are quaternions (x, y, z, w) in
// values[i]; positions and scales use x, y, z (w unused). Linear keys interpolate (rotations by
// shortest-arc slerp); step keys hold each value until the next key. Sampling, blending and the
// animator live beside this header; this one only says what a clip is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace eng {

enum class EAnimProperty : uint8_t { Position, Rotation, Scale };
enum class EKeyInterpolation : uint8_t { Linear, Step };

struct AnimationCurve {
  std::string path;  // of the driven object, from the animated object
  EAnimProperty property = EAnimProperty::Position;
  EKeyInterpolation interpolation = EKeyInterpolation::Linear;
  std::vector<float> times;
  std::vector<glm::vec4> values;  // one per time
};

struct AnimationClip {
  std::string name;
  float length = 0.0f;  // seconds; the last key's time unless set longer
  bool loop = false;
  std::vector<AnimationCurve> curves;
};

}  // namespace eng
