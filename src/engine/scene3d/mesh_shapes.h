// Built-in shapes for content made from primitives. Every shape is centred on its object's origin
// (a plane and a quad lie through it), faces outwards with smooth normals where the surface is round,
// has texture coordinates in 0..1, and is closed unless it is a plane or a quad.
//   Box         size: full extents along x, y, z
//   Plane       size.x by size.z in the xz plane, facing +y; `segments` cells along each side
//   Quad        size.x by size.y in the xy plane, facing -z (seen the right way round by a camera that
//               looks along +z, as a page is read)
//   Sphere      radius; `segments` around (half as many rings)
//   Cylinder    radius, height along y, capped
//   Capsule     radius, height along y including both round ends (at least 2 x radius)
//   Cone        base radius at -height/2, tip at +height/2, capped base
//   RoundedBox  size, with every edge rounded by radius (at most half the smallest side)
// Shapes made from equal descriptions are equal; MakeShared gives one shared mesh per description
// while someone holds it, so 200 boxes of one size are one mesh (the renderer groups draws by mesh).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "engine/scene3d/mesh.h"

namespace eng {

enum class EMeshShape { Box, Plane, Quad, Sphere, Cylinder, Capsule, Cone, RoundedBox };

struct MeshShape {
  EMeshShape shape = EMeshShape::Box;
  glm::vec3 size{1.0f};
  float radius = 0.5f;
  float height = 1.0f;
  int segments = 0;  // 0: the shape's default (1 for planes, 24 around for round shapes, 4 per rounded edge)

  bool operator==(const MeshShape&) const = default;
};

// Why the description makes no shape (a negative size, too many segments), or none.
std::optional<std::string> CheckMeshShape(const MeshShape& rShape);
// The shape's mesh; a description that fails CheckMeshShape gives an empty mesh.
Mesh MakeMesh(const MeshShape& rShape);
// One shared mesh per equal description while any holder keeps it (never edit it: holders take
// instances of their own for that).
std::shared_ptr<const Mesh> MakeSharedMesh(const MeshShape& rShape);

std::string_view MeshShapeName(EMeshShape rShape);

}  // namespace eng
