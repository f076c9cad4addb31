// The game's physics queries: raycasts against box and mesh colliders on named layers, and the camera
// that turns screen points into rays and back. Include this header for the whole module.
// Queries read the World as it is (no broad phase, no cache): call them from the main thread between
// frames or from hooks. Results are deterministic: of equal distances the collider met first in
// depth-first order (roots in order, components in order) wins. Distances are world units along the
// ray's unit direction; the box path allocates nothing.
// RegisterPhysicsComponents registers "Camera" (fov, near, far, orthographic, size, isMain, clearColor) and
// "BoxCollider" (center, size) and "MeshCollider" (no fields: its shape is filled in code) for asset documents.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>

#include "engine/physics/camera.h"
#include "engine/physics/collider.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/ray.h"

namespace eng {

class World;

struct RaycastHit {
  Collider* collider = nullptr;
  SceneObject* object = nullptr;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};  // unit, facing the ray's origin
  float distance = 0.0f;
};

class Physics {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  // The nearest hit within rMaxDistance among colliders that take part (collider.h) and whose object's
  // layer is in rLayerMask. rRay.direction must be unit length.
  static std::optional<RaycastHit> Raycast(World& rWorld, const Ray& rRay, float rMaxDistance = kInfinity,
                                           uint32_t rLayerMask = LayerMask::kAll);
};

void RegisterPhysicsComponents();

}  // namespace eng
