/*
 * Generates a flat grid as vertex positions, texture coordinates and triangle indices, and writes
 * them into the mesh of the holder on the same object. The three grid functions share one
 * row-major numbering, so entry i * (width + 1) + j means the same vertex in each of them.
 * EnsureBuilt runs Init until it has succeeded once.
 */
#include "cloth_gameplay/cloth_mesh_create.h"

#include "engine/scene3d/mesh_holder.h"
#include "engine/scene_object.h"

std::vector<glm::vec3> ClothMeshCreate::GridPositions(int rLength, int rWidth) {
  std::vector<glm::vec3> positions;
  if (rLength < 0 || rWidth < 0) return positions;
  // Cells have one more vertex than their count on each side: 30 by 20 cells give 31 * 21 = 651
  // positions.
  positions.reserve(static_cast<size_t>(rLength + 1) * static_cast<size_t>(rWidth + 1));
  for (int i = 0; i <= rLength; ++i) {
    for (int j = 0; j <= rWidth; ++j) positions.emplace_back(kCell * static_cast<float>(j), 0.0f, kCell * static_cast<float>(i));
  }
  return positions;
}

std::vector<glm::vec2> ClothMeshCreate::GridUvs(int rLength, int rWidth) {
  std::vector<glm::vec2> uvs;
  if (rLength < 0 || rWidth < 0) return uvs;
  uvs.reserve(static_cast<size_t>(rLength + 1) * static_cast<size_t>(rWidth + 1));
  // A side without cells has one coordinate, 0 (j / 0 would be no number at all).
  const auto ratio = [](int rIndex, int rCount) {
    return rCount > 0 ? static_cast<float>(rIndex) / static_cast<float>(rCount) : 0.0f;
  };
  for (int i = 0; i <= rLength; ++i) {
    for (int j = 0; j <= rWidth; ++j) uvs.emplace_back(ratio(j, rWidth), ratio(i, rLength));
  }
  return uvs;
}

std::vector<uint32_t> ClothMeshCreate::GridTriangles(int rLength, int rWidth) {
  std::vector<uint32_t> triangles;
  // A side of zero cells still has positions and coordinates but no area, so the list stays empty.
  if (rLength <= 0 || rWidth <= 0) return triangles;
  triangles.reserve(static_cast<size_t>(rLength) * static_cast<size_t>(rWidth) * 6);
  const uint32_t row = static_cast<uint32_t>(rWidth) + 1;
  for (int i = 0; i < rLength; ++i) {
    for (int j = 0; j < rWidth; ++j) {
      // With width 20 a row is 21 vertices, so cell (1, 2) starts at 23 and gives 23, 44, 24 and
      // 24, 44, 45.
      const uint32_t c = static_cast<uint32_t>(i) * row + static_cast<uint32_t>(j);
      // Lower-left corner, the corner above it, the corner to its right; then the cell's other half.
      triangles.insert(triangles.end(), {c, c + row, c + 1, c + 1, c + row, c + row + 1});
    }
  }
  return triangles;
}

void ClothMeshCreate::Init() {
  eng::MeshHolder* holder = Owner().GetComponent<eng::MeshHolder>();
  mMF = holder;
  if (holder == nullptr) return;
  mOriVertices = GridPositions(length, width);
  mCurVertices = mOriVertices;
  mTriangles = GridTriangles(length, width);
  eng::Mesh& mesh = holder->GetMesh();
  // Triangles first go: the old ones may index past the new positions.
  mesh.SetTriangles({});
  mesh.SetPositions(mCurVertices);
  mesh.SetUvs(GridUvs(length, width));
  mesh.SetTriangles(mTriangles);
  mesh.RecalculateNormals();
  // Set only after the mesh is written, so a call that found no holder leaves EnsureBuilt free to
  // try again.
  mBuilt = true;
}

bool ClothMeshCreate::EnsureBuilt() {
  if (!mBuilt) Init();
  return mBuilt;
}
