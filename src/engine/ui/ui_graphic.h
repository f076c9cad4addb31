// The drawable part of a widget: a colour (RGBA, 0..1, multiplied with a sprite's pixels) and whether
// the pointer system may hit it (the raycast-target flag). Images and texts derive from it; only
// graphics catch pointers, so a button needs a graphic on its object or below it.
#pragma once

#include <glm/glm.hpp>

#include "engine/component.h"

namespace eng {

class UiGraphic : public Component {
 public:
  glm::vec4 Color() const { return mColor; }
  void SetColor(glm::vec4 rColor) { mColor = rColor; }
  bool RaycastTarget() const { return mRaycastTarget; }
  void SetRaycastTarget(bool rOn) { mRaycastTarget = rOn; }

 private:
  glm::vec4 mColor{1.0f};
  bool mRaycastTarget = true;
};

}  // namespace eng
