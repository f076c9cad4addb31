// The camera component: how the game's 3D scene maps onto the screen. It looks along its object's +z
// with +y up (left-handed, like the rest of the space), from the object's world position and rotation
// (scale is ignored). The picture fills the World's screen (World::ScreenSize, pixels).
// Perspective: fov is the vertical field of view in degrees; orthographic: size is half the visible
// height in world units. Screen points here are pixels with the origin bottom-left, y up (the app's
// scripts speak top-left; they convert). Calls are valid while the camera is on a live object and the
// screen size is positive. The clear colour fills the screen before the scene is drawn.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/component.h"
#include "engine/physics/ray.h"

namespace eng {

class Camera final : public Component {
 public:
  float fov = 60.0f;        // degrees, vertical; 0 < fov < 180
  float nearClip = 0.3f;    // world units, > 0
  float farClip = 1000.0f;  // world units, > nearClip
  bool orthographic = false;
  float size = 5.0f;        // orthographic half height, world units
  bool isMain = false;      // the game's main camera (see Main)
  // What the screen shows where nothing is drawn (sRGB-authored); a soft dusk blue, mid-dark, so the
  // panels' white texts stay readable over an empty scene.
  glm::vec4 clearColor{0.33f, 0.45f, 0.56f, 1.0f};

  // The main camera: the first camera tagged isMain on an object active in the hierarchy and not
  // being destroyed (depth-first, roots in order); when none is tagged, the first such camera at all;
  // nullptr when there is no camera.
  static Camera* Main(World& rWorld);

  float Aspect() const;  // screen width over height
  glm::mat4 ViewMatrix() const;
  glm::mat4 ProjectionMatrix() const;  // to clip space with depth -1..1

  // x, y: the screen pixel of rWorld; z: its depth along the camera's forward axis in world units
  // (negative: behind the camera, where x and y mean nothing).
  glm::vec3 WorldToScreenPoint(const glm::vec3& rWorld) const;
  // The ray from the near plane through the screen pixel rScreen, into the scene.
  Ray ScreenPointToRay(const glm::vec2& rScreen) const;
};

}  // namespace eng
