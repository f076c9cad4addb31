// The built-in shapes: flat faces as grids, round ones as profiles turned about the y axis. Triangles
// are wound from the outward normal they should face, so no shape can come out inside-out.
#include "engine/scene3d/mesh_shapes.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace eng {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kMaxSegments = 256;

// Gathers the vertices and triangles of one mesh. Parts are appended one after another, each
// counting its indices from the vertices already there, and none shares vertices with another: the
// rim between a side and a cap therefore has two sets of normals and stays a hard edge.
struct Builder {
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  std::vector<glm::vec2> uvs;
  std::vector<uint32_t> triangles;

  uint32_t Vertex(glm::vec3 rPosition, glm::vec3 rNormal, glm::vec2 rUv) {
    positions.push_back(rPosition);
    normals.push_back(rNormal);
    uvs.push_back(rUv);
    return static_cast<uint32_t>(positions.size() - 1);
  }
  // Wound so that it faces the way its corners' normals point.
  void Triangle(uint32_t rA, uint32_t rB, uint32_t rC) {
    const glm::vec3 facing = glm::cross(positions[rB] - positions[rA], positions[rC] - positions[rA]);
    // For corners (0,0,0), (1,0,0), (0,0,1) with normals up, facing is (0,-1,0) and the dot
    // product -3, so B and C change places. A triangle without area gives 0 and keeps its order.
    const glm::vec3 outward = normals[rA] + normals[rB] + normals[rC];
    if (glm::dot(facing, outward) < 0.0f) std::swap(rB, rC);
    triangles.insert(triangles.end(), {rA, rB, rC});
  }
  // A grid of (columns + 1) x (rows + 1) vertices from rPoint(u, v) with u, v in 0..1.
  template <class TPoint>
  void Grid(int rColumns, int rRows, TPoint rPoint) {
    const auto first = static_cast<uint32_t>(positions.size());
    for (int row = 0; row <= rRows; ++row) {
      for (int column = 0; column <= rColumns; ++column) {
        // Both counts must be at least 1, since they are divisors here. Dividing by the count, not
        // by the number of vertices, makes the last column and row land exactly on 1.
        const glm::vec2 uv(static_cast<float>(column) / static_cast<float>(rColumns), static_cast<float>(row) / static_cast<float>(rRows));
        const auto [position, normal] = rPoint(uv.x, uv.y);
        Vertex(position, normal, uv);
      }
    }
    const auto stride = static_cast<uint32_t>(rColumns + 1);
    for (int row = 0; row < rRows; ++row) {
      for (int column = 0; column < rColumns; ++column) {
        // With 2 columns and first 0 the stride is 3, so the cell at row 1, column 0 has c = 3 and
        // gives the triangles (3, 6, 4) and (4, 6, 7).
        const uint32_t c = first + static_cast<uint32_t>(row) * stride + static_cast<uint32_t>(column);
        Triangle(c, c + stride, c + 1);
        Triangle(c + 1, c + stride, c + stride + 1);
      }
    }
  }
  // A disc at height rY facing rFacingY (+1 up, -1 down).
  void Cap(float rRadius, float rY, float rFacingY, int rSegments) {
    const glm::vec3 normal(0.0f, rFacingY, 0.0f);
    const uint32_t centre = Vertex({0.0f, rY, 0.0f}, normal, {0.5f, 0.5f});
    const auto first = static_cast<uint32_t>(positions.size());
    // The last ring point repeats the first, so the triangle loop can use i + 1 without wrapping
    // round.
    for (int i = 0; i <= rSegments; ++i) {
      const float angle = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(rSegments);
      const glm::vec2 ring(std::cos(angle), std::sin(angle));
      Vertex({ring.x * rRadius, rY, ring.y * rRadius}, normal, ring * 0.5f + 0.5f);
    }
    // One order serves both the top and the bottom cap, because Triangle turns each one to match
    // the normal.
    for (int i = 0; i < rSegments; ++i) Triangle(centre, first + static_cast<uint32_t>(i), first + static_cast<uint32_t>(i) + 1);
  }

  Mesh Finish(std::string rName) {
    Mesh mesh(std::move(rName));
    // Positions go in before the triangles, because SetTriangles refuses any index not below the
    // current vertex count.
    mesh.SetPositions(positions);
    mesh.SetNormals(normals);
    mesh.SetUvs(uvs);
    mesh.SetTriangles(triangles);
    return mesh;
  }
};

struct ProfilePoint {
  float radius;
  float y;
  glm::vec2 normal;  // (outward, up)
};

// Turns a profile (bottom to top) once around the y axis.
void Revolve(Builder& rBuilder, const std::vector<ProfilePoint>& rProfile, int rSegments) {
  // The profile needs at least two points, or the grid would have no rows. Column 0 and the last
  // column lie on the same line but stay separate vertices, so u can run from 0 to 1 without
  // jumping back at the seam.
  rBuilder.Grid(rSegments, static_cast<int>(rProfile.size()) - 1, [&](float rU, float rV) {
    // Grid passes v as a fraction, and rounding recovers the row: with 3 points, v = 0.5 gives
    // index 1. A plain cast could drop to the row below after a float error.
    const auto index = static_cast<size_t>(std::lround(rV * static_cast<float>(rProfile.size() - 1)));
    const ProfilePoint& point = rProfile[index];
    const float angle = 2.0f * kPi * rU;
    const glm::vec2 around(std::cos(angle), std::sin(angle));
    return std::pair{glm::vec3(around.x * point.radius, point.y, around.y * point.radius),
                     glm::normalize(glm::vec3(around.x * point.normal.x, point.normal.y, around.y * point.normal.x))};
  });
}

// A quarter or half circle of the profile: angles from rFrom to rTo (radians, 0 = outward).
void Arc(std::vector<ProfilePoint>& rProfile, float rRadius, float rCentreY, float rFrom, float rTo, int rSteps) {
  // Both ends are included, so this adds rSteps + 1 points.
  for (int i = 0; i <= rSteps; ++i) {
    const float angle = rFrom + (rTo - rFrom) * static_cast<float>(i) / static_cast<float>(rSteps);
    const glm::vec2 direction(std::cos(angle), std::sin(angle));
    rProfile.push_back({rRadius * direction.x, rCentreY + rRadius * direction.y, direction});
  }
}

int Around(const MeshShape& rShape) { return rShape.segments > 0 ? rShape.segments : 24; }

// Coordinates across one side of a rounded box: the rounded band at each end in even steps, one
// flat span between.
std::vector<float> RoundedSpan(float rHalf, float rRadius, int rSteps) {
  // Half 1, radius 0.25 and 2 steps give -1, -0.875, -0.75, 0.75, 0.875, 1. Without a radius each
  // end would come out several times over, so the list is replaced by the two ends and a plain box
  // face becomes a single cell.
  std::vector<float> values;
  for (int i = 0; i <= rSteps; ++i) values.push_back(-rHalf + rRadius * static_cast<float>(i) / static_cast<float>(rSteps));
  for (int i = 0; i <= rSteps; ++i) values.push_back(rHalf - rRadius + rRadius * static_cast<float>(i) / static_cast<float>(rSteps));
  if (rRadius <= 0.0f) values = {-rHalf, rHalf};
  return values;
}

Mesh MakeBoxLike(const MeshShape& rShape, float rRadius, int rSteps, const char* rName) {
  Builder builder;
  const glm::vec3 half = rShape.size * 0.5f;
  // Half the size of the box that remains when the rounded layer is taken off; it reaches 0 on a
  // side that is exactly twice the radius.
  const glm::vec3 inner = half - glm::vec3(rRadius);
  for (int axis = 0; axis < 3; ++axis) {
    for (float sign : {1.0f, -1.0f}) {
      glm::vec3 normal(0.0f);
      normal[axis] = sign;
      // Two axes across the face, with cross(v, u) = normal (see Builder::Grid's winding).
      const int vAxis = (axis + 1) % 3;
      const int uAxis = (axis + 2) % 3;
      const std::vector<float> us = RoundedSpan(half[uAxis], rRadius, rSteps);
      const std::vector<float> vs = RoundedSpan(half[vAxis], rRadius, rSteps);
      builder.Grid(static_cast<int>(us.size()) - 1, static_cast<int>(vs.size()) - 1, [&](float rU, float rV) {
        glm::vec3 point = normal * half[axis];
        // On the negative faces u runs the other way, which keeps cross(v, u) equal to the normal
        // there too, so the texture is not mirrored between opposite faces. The span is symmetric,
        // so the same coordinates are used.
        point[uAxis] = us[static_cast<size_t>(std::lround(rU * static_cast<float>(us.size() - 1)))] * (sign > 0.0f ? 1.0f : -1.0f);
        point[vAxis] = vs[static_cast<size_t>(std::lround(rV * static_cast<float>(vs.size() - 1)))];
        if (rRadius <= 0.0f) return std::pair{point, normal};
        // Pull the cube's point onto the rounded surface around the inner box.
        const glm::vec3 core = glm::clamp(point, -inner, inner);
        // With half 1 and radius 0.25, the corner (1, 1, 1) has its core at 0.75 on each axis and
        // moves in to about 0.894, while (1, 0.75, 0.75) stays put with normal +x. Neighbouring
        // faces reach the same position and normal along their common edge, so no crease shows.
        const glm::vec3 away = point - core;
        const float length = glm::length(away);
        const glm::vec3 direction = length > 1e-6f ? away / length : normal;
        return std::pair{core + direction * rRadius, direction};
      });
    }
  }
  return builder.Finish(rName);
}

}  // namespace

std::string_view MeshShapeName(EMeshShape rShape) {
  switch (rShape) {
    case EMeshShape::Box: return "Box";
    case EMeshShape::Plane: return "Plane";
    case EMeshShape::Quad: return "Quad";
    case EMeshShape::Sphere: return "Sphere";
    case EMeshShape::Cylinder: return "Cylinder";
    case EMeshShape::Capsule: return "Capsule";
    case EMeshShape::Cone: return "Cone";
    case EMeshShape::RoundedBox: return "RoundedBox";
  }
  return "?";
}

std::optional<std::string> CheckMeshShape(const MeshShape& rShape) {
  const auto finite = [](float rValue) { return std::isfinite(rValue); };
  // NaN compares false with everything, so it would pass the sign tests alone. The size, radius
  // and height are checked for every shape, even one that ignores them; zero is allowed.
  if (!finite(rShape.size.x) || !finite(rShape.size.y) || !finite(rShape.size.z) || rShape.size.x < 0.0f || rShape.size.y < 0.0f ||
      rShape.size.z < 0.0f) {
    return std::string("size must not be negative");
  }
  if (!finite(rShape.radius) || rShape.radius < 0.0f) return std::string("radius must not be negative");
  if (!finite(rShape.height) || rShape.height < 0.0f) return std::string("height must not be negative");
  // The limit bounds the vertex count: a sphere with 256 segments has 257 columns by 129 rows,
  // which is 33153 vertices.
  if (rShape.segments < 0 || rShape.segments > kMaxSegments) return "segments must lie in 0.." + std::to_string(kMaxSegments);
  if (rShape.shape == EMeshShape::Capsule && rShape.height < 2.0f * rShape.radius) {
    return std::string("a capsule's height includes both round ends: at least twice its radius");
  }
  if (rShape.shape == EMeshShape::RoundedBox && rShape.radius * 2.0f > std::min({rShape.size.x, rShape.size.y, rShape.size.z})) {
    return std::string("a rounded box's radius must be at most half its smallest side");
  }
  return std::nullopt;
}

Mesh MakeMesh(const MeshShape& rShape) {
  const std::string name(MeshShapeName(rShape.shape));
  // The result has a name but no vertices, which Mesh::Problem reports.
  if (CheckMeshShape(rShape)) return Mesh(name);
  Builder builder;
  const int around = Around(rShape);
  const float r = rShape.radius;
  const float h = rShape.height * 0.5f;
  switch (rShape.shape) {
    case EMeshShape::Box: return MakeBoxLike(rShape, 0.0f, 1, "Box");
    case EMeshShape::RoundedBox: return MakeBoxLike(rShape, r, rShape.segments > 0 ? rShape.segments : 4, "RoundedBox");
    case EMeshShape::Plane: {
      const int cells = rShape.segments > 0 ? rShape.segments : 1;
      builder.Grid(cells, cells, [&](float rU, float rV) {
        return std::pair{glm::vec3((rU - 0.5f) * rShape.size.x, 0.0f, (rV - 0.5f) * rShape.size.z), glm::vec3(0, 1, 0)};
      });
      break;
    }
    case EMeshShape::Quad:
      builder.Grid(1, 1, [&](float rU, float rV) {
        return std::pair{glm::vec3((rU - 0.5f) * rShape.size.x, (rV - 0.5f) * rShape.size.y, 0.0f), glm::vec3(0, 0, -1)};
      });
      break;
    case EMeshShape::Sphere: {
      std::vector<ProfilePoint> profile;
      // The default 24 around gives 12 steps from the bottom pole to the top. The minimum of 2
      // keeps a ring at the equator, without which both ends would be poles and the sphere would
      // have no volume.
      Arc(profile, r, 0.0f, -kPi * 0.5f, kPi * 0.5f, std::max(around / 2, 2));
      Revolve(builder, profile, around);
      break;
    }
    case EMeshShape::Capsule: {
      std::vector<ProfilePoint> profile;
      const int steps = std::max(around / 4, 2);
      // Both arcs include their equator point, and the row of cells between those two points is
      // the straight side. With the default 24 around, each arc has 6 steps and the profile 14
      // points.
      Arc(profile, r, -(h - r), -kPi * 0.5f, 0.0f, steps);
      Arc(profile, r, h - r, 0.0f, kPi * 0.5f, steps);
      Revolve(builder, profile, around);
      break;
    }
    case EMeshShape::Cylinder:
      // Two points are enough for a straight side, and both normals point straight out; the caps
      // bring their own vertices.
      Revolve(builder, {{r, -h, {1, 0}}, {r, h, {1, 0}}}, around);
      builder.Cap(r, -h, -1.0f, around);
      builder.Cap(r, h, 1.0f, around);
      break;
    case EMeshShape::Cone: {
      // The side's normal leans up by the slope; the tip ring repeats the point so each column keeps it.
      const glm::vec2 slant = glm::normalize(glm::vec2(rShape.height, r));
      // With radius 3 and height 4 the slant is (0.8, 0.6), at right angles to the side's
      // direction (-3, 4).
      Revolve(builder, {{r, -h, slant}, {0.0f, h, slant}}, around);
      builder.Cap(r, -h, -1.0f, around);
      break;
    }
  }
  return builder.Finish(name);
}

std::shared_ptr<const Mesh> MakeSharedMesh(const MeshShape& rShape) {
  struct Entry {
    MeshShape shape;
    std::weak_ptr<const Mesh> mesh;
  };
  // Process-wide and main thread only, like the other asset caches; dead entries are reused.
  static std::vector<Entry> sCache;
  // Equality covers every field, so two spheres that differ only in the unused size, or in
  // segments 0 against 24, get separate meshes.
  for (Entry& entry : sCache) {
    if (entry.shape != rShape) continue;
    // A matching entry whose mesh has died is passed over, and the mesh is built again below.
    if (auto mesh = entry.mesh.lock()) return mesh;
  }
  auto mesh = std::make_shared<const Mesh>(MakeMesh(rShape));
  // Reusing dead entries keeps the cache no longer than the largest number of its meshes alive at
  // one time.
  auto slot = std::find_if(sCache.begin(), sCache.end(), [](const Entry& rEntry) { return rEntry.mesh.expired(); });
  if (slot == sCache.end()) slot = sCache.insert(sCache.end(), Entry{});
  *slot = Entry{rShape, mesh};
  return mesh;
}

}  // namespace eng
