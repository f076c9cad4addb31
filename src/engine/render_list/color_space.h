// sRGB and linear light. Every colour of the game is authored in sRGB (as pickers and PNGs give it);
// lighting adds and multiplies light, which is only right in linear values, so the 3D renderer turns
// authored colours linear, shades, and writes sRGB back out (the exact piecewise curves, not a power).
#pragma once

#include <cmath>

#include <glm/glm.hpp>

namespace eng {

inline float SrgbToLinear(float rValue) {
  return rValue <= 0.04045f ? rValue / 12.92f : std::pow((rValue + 0.055f) / 1.055f, 2.4f);
}
inline float LinearToSrgb(float rValue) {
  return rValue <= 0.0031308f ? rValue * 12.92f : 1.055f * std::pow(rValue, 1.0f / 2.4f) - 0.055f;
}
inline glm::vec3 SrgbToLinear(const glm::vec3& rColor) { return {SrgbToLinear(rColor.r), SrgbToLinear(rColor.g), SrgbToLinear(rColor.b)}; }
inline glm::vec3 LinearToSrgb(const glm::vec3& rColor) { return {LinearToSrgb(rColor.r), LinearToSrgb(rColor.g), LinearToSrgb(rColor.b)}; }

}  // namespace eng
