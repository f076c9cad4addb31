// A mesh: vertex positions, normals, texture coordinates and optional colours, and a triangle list
// split into sub-meshes (one per material of its renderer). Positions are in the owning object's local
// space; y up, left-handed. A triangle (a, b, c) faces the side that cross(b - a, c - a) points to (a
// flat grid whose triangles go row up, then column right faces +y), and only that side is drawn unless
// its material is double-sided.
// Every change bumps Version() (the renderer re-uploads a mesh whose version moved) and triangle
// changes also TopologyVersion(). Writing arrays of the size they already have reuses their storage, so
// a mesh rewritten every frame (a cloth sheet) allocates nothing. Bounds follow the positions
// (recomputed on the next read after a change). Id() is unique in the process and never reused: a copy
// is a new mesh. A mesh is plain data; share it as std::shared_ptr (see mesh_holder.h for who owns it).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace eng {

// An axis-aligned box; min > max on an axis means empty.
struct Bounds {
  glm::vec3 min{0.0f};
  glm::vec3 max{0.0f};

  glm::vec3 Center() const { return (min + max) * 0.5f; }
  glm::vec3 Extents() const { return (max - min) * 0.5f; }
};

struct SubMesh {
  uint32_t firstIndex = 0;  // into the triangle index list
  uint32_t indexCount = 0;  // a multiple of 3
};

class Mesh {
 public:
  Mesh();
  explicit Mesh(std::string rName);
  Mesh(const Mesh& rOther);
  Mesh& operator=(const Mesh& rOther);

  uint64_t Id() const { return mId; }
  const std::string& Name() const { return mName; }
  void SetName(std::string rName) { mName = std::move(rName); }

  int VertexCount() const { return static_cast<int>(mPositions.size()); }
  std::span<const glm::vec3> Positions() const { return mPositions; }
  std::span<const glm::vec3> Normals() const { return mNormals; }
  std::span<const glm::vec2> Uvs() const { return mUvs; }
  std::span<const glm::vec4> Colors() const { return mColors; }
  std::span<const uint32_t> Triangles() const { return mTriangles; }
  std::span<const SubMesh> SubMeshes() const { return mSubMeshes; }

  // Each replaces one array. Normals, uvs and colours that do not match the vertex count are left out
  // when the mesh is drawn (normals up, uv 0, white); give them after the positions.
  void SetPositions(std::span<const glm::vec3> rPositions);
  void SetNormals(std::span<const glm::vec3> rNormals);
  void SetUvs(std::span<const glm::vec2> rUvs);
  void SetColors(std::span<const glm::vec4> rColors);
  // Writable views of the current arrays (sizes stay); each counts as a change of that array.
  std::span<glm::vec3> EditPositions();
  std::span<glm::vec3> EditNormals();

  // The whole list as one sub-mesh. False, with the reason in rError and the mesh unchanged, when the
  // count is not a multiple of 3 or an index is not below the vertex count.
  bool SetTriangles(std::span<const uint32_t> rIndices, std::string* rError = nullptr);
  // Several sub-meshes over one index list (a model's primitives); each must lie inside the list and
  // hold whole triangles.
  bool SetTriangles(std::span<const uint32_t> rIndices, std::span<const SubMesh> rSubMeshes, std::string* rError = nullptr);

  // Smooth normals: each vertex gets the area-weighted sum of its triangles' facing directions,
  // normalised; a vertex on no triangle (or only on degenerate ones) gets +y.
  void RecalculateNormals();
  const Bounds& GetBounds() const;

  // Empty when the mesh can be drawn as it stands; otherwise why not (an index past the vertices
  // after the positions shrank, say).
  std::optional<std::string> Problem() const;

  uint64_t Version() const { return mVersion; }
  uint64_t TopologyVersion() const { return mTopologyVersion; }

 private:
  void Changed() { ++mVersion; mBoundsDirty = true; }

  uint64_t mId;
  std::string mName;
  std::vector<glm::vec3> mPositions;
  std::vector<glm::vec3> mNormals;
  std::vector<glm::vec2> mUvs;
  std::vector<glm::vec4> mColors;
  std::vector<uint32_t> mTriangles;
  std::vector<SubMesh> mSubMeshes;
  uint32_t mMaxIndex = 0;  // largest triangle index, for Problem()
  uint64_t mVersion = 1;
  uint64_t mTopologyVersion = 1;
  mutable Bounds mBounds;
  mutable bool mBoundsDirty = true;
};

}  // namespace eng
