/*
 * Finds the camera in charge of a World and converts between world positions and screen pixels.
 * The view matrix comes from the object's transform and the projection from the camera's fields
 * and the World's screen size; both point conversions multiply the two. Nothing is cached here, so
 * moving the object or resizing the screen shows in the next call.
 */
#include "engine/physics/camera.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/scene_object.h"
#include "engine/world.h"

namespace eng {
namespace {

bool Usable(const SceneObject& rObject) { return rObject.ActiveInHierarchy() && !rObject.IsDestroying(); }

// Depth-first over usable objects; rTaggedOnly picks only cameras marked main.
Camera* FindCamera(const SceneObject& rObject, bool rTaggedOnly) {
  // Returning here skips the children too, so a camera below an unusable object is not found.
  if (!Usable(rObject)) return nullptr;
  for (const auto& component : rObject.Components()) {
    auto* camera = dynamic_cast<Camera*>(component.get());
    if (camera != nullptr && !camera->IsDead() && (camera->isMain || !rTaggedOnly)) return camera;
  }
  for (const auto& child : rObject.Children()) {
    if (Camera* found = FindCamera(*child, rTaggedOnly)) return found;
  }
  return nullptr;
}

}  // namespace

Camera* Camera::Main(World& rWorld) {
  // The tagged pass covers all roots before the untagged one starts, so a tagged camera in the
  // last root beats an untagged one in the first.
  for (bool taggedOnly : {true, false}) {
    for (const auto& root : rWorld.Roots()) {
      if (Camera* found = FindCamera(*root, taggedOnly)) return found;
    }
  }
  return nullptr;
}

float Camera::Aspect() const {
  const glm::vec2 screen = GetWorld().ScreenSize();
  // Each side counts as at least one pixel, so a zero height cannot divide by zero.
  return std::max(screen.x, 1.0f) / std::max(screen.y, 1.0f);
}

glm::mat4 Camera::ViewMatrix() const {
  const Transform& transform = GetTransform();
  const glm::mat4 cameraToWorld = glm::translate(glm::mat4(1.0f), transform.Position()) * glm::mat4_cast(transform.Rotation());
  return glm::inverse(cameraToWorld);
}

glm::mat4 Camera::ProjectionMatrix() const {
  const float aspect = Aspect();
  if (orthographic) {
    // The half width follows from the height: size 5 on a 540 x 960 screen shows 5 units up and
    // about 2.8 sideways.
    return glm::orthoLH_NO(-size * aspect, size * aspect, -size, size, nearClip, farClip);
  }
  return glm::perspectiveLH_NO(glm::radians(fov), aspect, nearClip, farClip);
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& rWorld) const {
  const glm::vec4 view = ViewMatrix() * glm::vec4(rWorld, 1.0f);
  const glm::vec4 clip = ProjectionMatrix() * view;
  // Perspective w is the view depth; orthographic w is 1. A point on the camera plane has no pixel.
  const float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
  const glm::vec2 ndc = glm::vec2(clip) / w;
  const glm::vec2 screen = GetWorld().ScreenSize();
  return {(ndc.x * 0.5f + 0.5f) * screen.x, (ndc.y * 0.5f + 0.5f) * screen.y, view.z};
}

Ray Camera::ScreenPointToRay(const glm::vec2& rScreen) const {
  const glm::vec2 screen = GetWorld().ScreenSize();
  const glm::vec2 ndc(rScreen.x / std::max(screen.x, 1.0f) * 2.0f - 1.0f, rScreen.y / std::max(screen.y, 1.0f) * 2.0f - 1.0f);
  const glm::mat4 clipToWorld = glm::inverse(ProjectionMatrix() * ViewMatrix());
  glm::vec4 nearPoint = clipToWorld * glm::vec4(ndc, -1.0f, 1.0f);
  glm::vec4 farPoint = clipToWorld * glm::vec4(ndc, 1.0f, 1.0f);
  // Undoing a perspective projection leaves w different from 1, so both points need this division
  // before their difference is a direction.
  nearPoint /= nearPoint.w;
  farPoint /= farPoint.w;
  return {glm::vec3(nearPoint), glm::normalize(glm::vec3(farPoint - nearPoint))};
}

}  // namespace eng
