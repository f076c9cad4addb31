// What a renderer needs of one live particle to draw it as a camera-facing billboard. A particle
// system hands out all of its particles as one contiguous span of these (one draw call per system).
// Positions are world space whatever the system's simulation space; size is the billboard's edge in
// world units; colour is linear RGBA in 0..1 (alpha fades); rotation is radians about the view axis,
// counter-clockwise as seen on screen. Plain data; the span is valid until the system next updates.
#pragma once

#include <glm/glm.hpp>

namespace eng {

struct ParticleDraw {
  glm::vec3 position{0.0f};
  float size = 0.0f;
  glm::vec4 colour{1.0f};
  float rotation = 0.0f;
};

}  // namespace eng
