// What a renderer needs of one live particle to draw it as a camera-facing billboard. A particle
// system hands out all of its particles as one contiguous span of these (one draw call per system).
// Positions are world space whatever the system's simulation space; size is the billboard's edge in
// world units; colour is RGBA in 0..1 as authored (sRGB, like every colour of a document; alpha
// fades) and multiplies the material's colour and texture; rotation is radians about the view axis,
// counter-clockwise as seen on screen. Plain data, 36 bytes packed: the renderer uploads the span as
// it is. The span is valid until the system next updates.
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
