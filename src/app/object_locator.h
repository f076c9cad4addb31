// The `press-object` locator over the engine's colliders and main camera: PATH is a "/"-path from a
// scene root ("Rolls/Collar"), walked one name per step through objects that are active and not being
// destroyed; the object it names must carry a collider that takes part in raycasts. The tap point is
// the main camera's screen projection of the collider's world centre, in pixels with the origin
// top-left. A point behind the camera or off the screen, or a World without a camera, is refused with
// the reason. It reads the World it is given at each call; keep the World alive.
#pragma once

#include "app/script_runner.h"

namespace eng {
class World;
}

namespace app {

class ColliderObjectLocator final : public ObjectLocator {
 public:
  explicit ColliderObjectLocator(eng::World& rWorld) : mWorld(rWorld) {}
  std::optional<glm::vec2> Locate(std::string_view rPath, std::string& rReason) const override;

 private:
  eng::World& mWorld;
};

}  // namespace app
