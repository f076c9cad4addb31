/*
 * Finds the nearest collider a ray hits by walking the World's object trees. Raycast starts the
 * walk at each root, and one best hit and one reach are shared by the whole walk, so each hit
 * shortens the ray for the colliders after it.
 */
#include "engine/physics/physics.h"

#include "engine/scene_object.h"
#include "engine/world.h"

namespace eng {
namespace {

// Depth-first; an inactive or dying object hides its whole subtree.
void CastInto(const SceneObject& rObject, const Ray& rRay, uint32_t rMask, std::optional<RaycastHit>& rBest,
              float& rReach) {
  if (!rObject.ActiveInHierarchy() || rObject.IsDestroying()) return;
  // A layer outside the mask skips only this object's own colliders; its children are still
  // visited and judged by their own layers.
  if (LayerMask::Contains(rMask, rObject.Layer())) {
    for (const auto& component : rObject.Components()) {
      auto* collider = dynamic_cast<Collider*>(component.get());
      if (collider == nullptr || !collider->enabled || collider->IsDead()) continue;
      const std::optional<LocalHit> hit = collider->Intersect(rRay, rReach);
      if (!hit || (rBest && hit->distance >= rBest->distance)) continue;
      rBest = RaycastHit{collider, &collider->Owner(), rRay.PointAt(hit->distance), hit->normal, hit->distance};
      rReach = hit->distance;
    }
  }
  for (const auto& child : rObject.Children()) CastInto(*child, rRay, rMask, rBest, rReach);
}

}  // namespace

std::optional<RaycastHit> Physics::Raycast(World& rWorld, const Ray& rRay, float rMaxDistance, uint32_t rLayerMask) {
  std::optional<RaycastHit> best;
  // Written as a negation so that a NaN distance is refused along with negative ones.
  if (!(rMaxDistance >= 0.0f) || rLayerMask == 0) return best;
  float reach = rMaxDistance;
  for (const auto& root : rWorld.Roots()) CastInto(*root, rRay, rLayerMask, best, reach);
  return best;
}

}  // namespace eng
