/*
 * Turns a scripted object path into a tap point: it walks the path, picks the first live collider,
 * projects that collider's centre through the main camera and flips y, ending at the first step
 * that fails with its reason in rReason.
 */
#include "app/object_locator.h"

#include <sstream>
#include <string>

#include "app/path_walk.h"

#include "engine/physics/physics.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace app {

std::optional<glm::vec2> ColliderObjectLocator::Locate(std::string_view rPath, std::string& rReason) const {
  eng::SceneObject* object = WalkUsablePath(mWorld, nullptr, "", rPath, rReason);
  if (object == nullptr) return std::nullopt;
  const eng::Collider* collider = nullptr;
  for (eng::Collider* candidate : object->GetComponents<eng::Collider>()) {
    if (candidate->enabled && !candidate->IsDead()) {
      collider = candidate;
      break;
    }
  }
  if (collider == nullptr) {
    rReason = "'" + object->Path() + "' has no enabled collider";
    return std::nullopt;
  }
  const eng::Camera* camera = eng::Camera::Main(mWorld);
  if (camera == nullptr) {
    rReason = "there is no active camera to see '" + object->Path() + "' through";
    return std::nullopt;
  }
  const glm::vec3 point = camera->WorldToScreenPoint(collider->WorldCenter());
  // Depth is tested before x and y, since a point behind the camera can still project to
  // coordinates inside the screen.
  if (point.z <= 0.0f) {
    rReason = "'" + object->Path() + "' is behind the camera '" + camera->Owner().Path() + "'";
    return std::nullopt;
  }
  const glm::vec2 screen = mWorld.ScreenSize();
  if (point.x < 0.0f || point.y < 0.0f || point.x > screen.x || point.y > screen.y) {
    std::ostringstream reason;
    reason << "'" << object->Path() << "' is off the " << screen.x << "x" << screen.y << " screen (at " << point.x
           << ", " << screen.y - point.y << ")";
    rReason = reason.str();
    return std::nullopt;
  }
  // The projection counts y from the bottom, taps from the top: on a 960 pixel high screen a
  // projected y of 200 becomes 760.
  return glm::vec2(point.x, screen.y - point.y);
}

}  // namespace app
