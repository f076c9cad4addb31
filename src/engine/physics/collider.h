// Colliders: the shapes raycasts hit, in their object's local space (so they move, turn and scale with
// its transform). A box is a centre and a size; a mesh is a triangle list the game fills in code or
// takes from a mesh holder's mesh (the cloth sheets), hit from both sides. The layer is the object's Layer(). A collider takes part
// while `enabled`, its object is active in the hierarchy and not being destroyed.
// A mesh answers a ray by its bounding box first, then by runs of kChunkTriangles consecutive
// triangles, each with a box of its own, testing the triangles only of runs whose box the ray meets
// before the best hit so far. A grid sheet's consecutive triangles are neighbours, so a run's box is
// tight whether the sheet lies flat or is rolled up (a 1200-triangle sheet: 75 boxes, then a few runs).
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <optional>
#include <vector>

#include "engine/component.h"
#include "engine/physics/ray.h"

namespace eng {

class Mesh;

// Where a ray met a collider, in world space; distance along the ray's unit direction.
struct LocalHit {
  float distance = 0.0f;
  glm::vec3 normal{0.0f};  // unit, facing the ray's origin
};

class Collider : public Component {
 public:
  bool enabled = true;

  // The world position of the shape's centre (the box centre; the centre of the mesh's bounds).
  virtual glm::vec3 WorldCenter() const = 0;
  // The nearest hit of rRay within rMaxDistance, or nothing. A ray starting inside a box misses it.
  virtual std::optional<LocalHit> Intersect(const Ray& rRay, float rMaxDistance) const = 0;
};

class BoxCollider final : public Collider {
 public:
  glm::vec3 center{0.0f};
  glm::vec3 size{1.0f};  // full extent along the local axes, >= 0

  glm::vec3 WorldCenter() const override;
  std::optional<LocalHit> Intersect(const Ray& rRay, float rMaxDistance) const override;
};

class MeshCollider final : public Collider {
 public:
  static constexpr int kChunkTriangles = 16;

  // Replaces the triangles: every three indices into rVertices make one. False, with the old mesh
  // kept, when the index count is not a multiple of three or an index is out of range.
  bool SetTriangles(std::vector<glm::vec3> rVertices, std::vector<uint32_t> rIndices);
  // The shape of rMesh as it is now (a copy: later changes to the mesh do not move the collider until
  // it is given the mesh again). False, with the old shape kept, when the mesh cannot be drawn.
  bool SetMesh(const Mesh& rMesh);
  const std::vector<glm::vec3>& Vertices() const { return mVertices; }
  const std::vector<uint32_t>& Indices() const { return mIndices; }

  glm::vec3 WorldCenter() const override;
  std::optional<LocalHit> Intersect(const Ray& rRay, float rMaxDistance) const override;

 private:
  struct Chunk {
    glm::vec3 min;
    glm::vec3 max;
  };
  void BuildChunks();

  std::vector<glm::vec3> mVertices;
  std::vector<uint32_t> mIndices;
  std::vector<Chunk> mChunks;  // one per kChunkTriangles triangles, in index order
  glm::vec3 mBoundsMin{0.0f};
  glm::vec3 mBoundsMax{0.0f};
};

}  // namespace eng
