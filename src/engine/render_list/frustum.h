// View frustum tests for culling: the six planes of a view-projection matrix (clip depth -1..1, as
// the cameras make them), each pointing inwards, and boxes against them. Internal to the render list
// and its tests.
#pragma once

#include <array>

#include <glm/glm.hpp>

#include "engine/scene3d/mesh.h"

namespace eng {

using FrustumPlanes = std::array<glm::vec4, 6>;

// Left, right, bottom, top, near, far; normalised, so a plane's w is a distance.
FrustumPlanes PlanesOf(const glm::mat4& rViewProjection);
// The world box around local bounds carried by a matrix (exact for the box's corners).
Bounds WorldBounds(const Bounds& rLocal, const glm::mat4& rModel);
// False when the box lies wholly outside one plane.
bool Intersects(const FrustumPlanes& rPlanes, const Bounds& rBox);

}  // namespace eng
