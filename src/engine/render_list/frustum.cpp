#include "engine/render_list/frustum.h"

#include <cmath>

namespace eng {

FrustumPlanes PlanesOf(const glm::mat4& rViewProjection) {
  // Gribb and Hartmann: each plane is the last row of the matrix plus or minus one of the others.
  const auto row = [&](int rRow) { return glm::vec4(rViewProjection[0][rRow], rViewProjection[1][rRow], rViewProjection[2][rRow], rViewProjection[3][rRow]); };
  FrustumPlanes planes = {row(3) + row(0), row(3) - row(0), row(3) + row(1), row(3) - row(1), row(3) + row(2), row(3) - row(2)};
  for (glm::vec4& plane : planes) {
    const float length = glm::length(glm::vec3(plane));
    if (length > 0.0f) plane /= length;
  }
  return planes;
}

Bounds WorldBounds(const Bounds& rLocal, const glm::mat4& rModel) {
  // Centre through the matrix, extents through its absolute linear part (Arvo's method).
  const glm::vec3 centre = glm::vec3(rModel * glm::vec4(rLocal.Center(), 1.0f));
  const glm::vec3 extents = rLocal.Extents();
  glm::vec3 world(0.0f);
  for (int axis = 0; axis < 3; ++axis) {
    world[axis] = std::abs(rModel[0][axis]) * extents.x + std::abs(rModel[1][axis]) * extents.y + std::abs(rModel[2][axis]) * extents.z;
  }
  return {centre - world, centre + world};
}

bool Intersects(const FrustumPlanes& rPlanes, const Bounds& rBox) {
  const glm::vec3 centre = rBox.Center();
  const glm::vec3 extents = rBox.Extents();
  for (const glm::vec4& plane : rPlanes) {
    const glm::vec3 normal(plane);
    const float reach = std::abs(normal.x) * extents.x + std::abs(normal.y) * extents.y + std::abs(normal.z) * extents.z;
    if (glm::dot(normal, centre) + plane.w + reach < 0.0f) return false;
  }
  return true;
}

}  // namespace eng
