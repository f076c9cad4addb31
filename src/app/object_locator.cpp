#include "app/object_locator.h"

#include <sstream>
#include <string>

#include "engine/physics/physics.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace app {
namespace {

bool Usable(const eng::SceneObject& rObject) { return rObject.ActiveInHierarchy() && !rObject.IsDestroying(); }

// The object at rPath, taking at each step the first usable object of that name (a closing panel and
// its replacement may share a name for a frame).
eng::SceneObject* Walk(const eng::World& rWorld, std::string_view rPath, std::string& rReason) {
  eng::SceneObject* node = nullptr;
  std::string walked;
  size_t start = 0;
  while (start <= rPath.size()) {
    size_t end = rPath.find('/', start);
    if (end == std::string_view::npos) end = rPath.size();
    const std::string_view name = rPath.substr(start, end - start);
    start = end + 1;
    if (name.empty()) continue;
    eng::SceneObject* next = nullptr;
    bool inactive = false;
    auto consider = [&](eng::SceneObject& rCandidate) {
      if (next != nullptr || rCandidate.Name() != name) return;
      if (Usable(rCandidate)) {
        next = &rCandidate;
      } else {
        inactive = true;
      }
    };
    if (node == nullptr) {
      for (const auto& root : rWorld.Roots()) consider(*root);
    } else {
      for (const auto& child : node->Children()) consider(*child);
    }
    if (next == nullptr) {
      const std::string where = walked.empty() ? "among the scene roots" : "below '" + walked + "'";
      rReason = "'" + std::string(name) + "' " + where + " is " + (inactive ? "not active" : "missing");
      return nullptr;
    }
    walked += (walked.empty() ? "" : "/") + std::string(name);
    node = next;
  }
  if (node == nullptr) rReason = "the path names no object";
  return node;
}

}  // namespace

std::optional<glm::vec2> ColliderObjectLocator::Locate(std::string_view rPath, std::string& rReason) const {
  eng::SceneObject* object = Walk(mWorld, rPath, rReason);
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
  return glm::vec2(point.x, screen.y - point.y);
}

}  // namespace app
