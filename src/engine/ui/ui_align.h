// Nine-way alignment of a block (text, a layout group's children) inside the space it has.
#pragma once

#include <glm/glm.hpp>

namespace eng {

enum class EUiAlign { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

// x: 0 left, 0.5 centre, 1 right; y: 0 top, 0.5 middle, 1 bottom (the share of the free space above).
inline glm::vec2 AlignFactors(EUiAlign rAlign) {
  const int index = static_cast<int>(rAlign);
  return {static_cast<float>(index % 3) * 0.5f, static_cast<float>(index / 3) * 0.5f};
}

}  // namespace eng
