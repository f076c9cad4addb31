// A ray in world space: an origin and a unit direction. Distances along it are world units.
#pragma once

#include <glm/vec3.hpp>

namespace eng {

struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
  glm::vec3 PointAt(float rDistance) const { return origin + direction * rDistance; }
};

}  // namespace eng
