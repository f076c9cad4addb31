#include "engine/ui/ui_circle_mask.h"

#include <algorithm>

#include "engine/ui/ui_material.h"

namespace eng {
namespace {

// Past the half diagonal by this share, so a soft edge of a pixel or two is off the rect as well.
constexpr float kEdgeMargin = 1.02f;

}  // namespace

float CircleMaskRadius(const UiMaterial& rMaterial, const UiBox& rLocalBox) {
  const float slider = rMaterial.GetFloat("_Slider").value_or(0.0f);
  if (!(slider > 0.0f)) return -1.0f;
  const float clear = rMaterial.GetFloat("_SliderClear").value_or(0.0f);
  if (!(clear > 0.0f)) return slider * 0.5f;
  const glm::vec2 center(rMaterial.GetVector("_Center").value_or(glm::vec4(0.0f)));
  const glm::vec2 lo = rLocalBox.min - center;
  const glm::vec2 hi = rLocalBox.Max() - center;
  const float farthest = glm::length(glm::max(glm::abs(lo), glm::abs(hi)));
  return farthest * kEdgeMargin * std::min(slider / clear, 1.0f);
}

}  // namespace eng
