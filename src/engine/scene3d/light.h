// The scene's directional light (the sun through the shop window): it shines along its object's
// forward (+z), with a colour (sRGB-authored) times an intensity. The ambient colour of the scene is
// set here too, on the one light a scene has, so a scene's whole lighting is one component; a scene
// without a light shows every lit material at its authored colour (ambient white, no shadows).
// With `shadows` the light casts a shadow map over the visible area up to `shadowDistance` from the
// camera; `softShadows` filters its edges (percentage-closer filtering over 3 x 3 texels) so spread
// cloth layers read as layers; `shadowStrength` 0..1 is how dark a full shadow gets.
// The first active light registered with the render list lights the frame; others wait their turn.
#pragma once

#include <glm/glm.hpp>

#include "engine/component.h"

namespace eng {

class RenderList;

class DirectionalLight final : public Component {
 public:
  bool enabled = true;
  glm::vec4 color{1.0f, 0.96f, 0.9f, 1.0f};
  float intensity = 1.0f;
  glm::vec4 ambient{0.45f, 0.47f, 0.52f, 1.0f};
  bool shadows = true;
  bool softShadows = true;
  float shadowStrength = 0.8f;
  float shadowDistance = 20.0f;

  ~DirectionalLight() override;

 protected:
  void OnCreated() override;

 private:
  RenderList* mList = nullptr;
};

}  // namespace eng
