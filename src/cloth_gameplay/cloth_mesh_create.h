// ClothMeshCreate: builds a flat grid sheet into its object's mesh holder when it first becomes
// active, in the layout the cloth rolls expect: (length + 1) rows along +z of (width + 1) vertices
// along +x, 0.05 apart, row-major, two triangles per cell wound so the normals face +y, texture
// coordinates from 0 to 1 across the sheet. It writes into the holder's own mesh instance.
// A roll on the same object needs the sheet at its own first activation, whichever hook runs first,
// so it asks EnsureBuilt(); the sheet is built once. Without a mesh holder on the object nothing is
// built (the roll's level check names the object).
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/component.h"
#include "engine/handle.h"

namespace eng {
class MeshHolder;
}

class ClothMeshCreate final : public eng::Component {
 public:
  static constexpr float kCell = 0.05f;  // units between neighbouring vertices; not a setting

  int length = 30;  // cells along z: length + 1 rows; >= 0
  int width = 20;   // cells along x: width + 1 vertices a row; >= 0

  // Builds the sheet into the holder's mesh instance (again, if called again).
  void Init();
  // Init once; false when the object has no mesh holder.
  bool EnsureBuilt();
  bool IsBuilt() const { return mBuilt; }

  // The sheet of a (length, width) grid: positions row-major and the triangle list, as Init gives them.
  static std::vector<glm::vec3> GridPositions(int rLength, int rWidth);
  static std::vector<glm::vec2> GridUvs(int rLength, int rWidth);
  static std::vector<uint32_t> GridTriangles(int rLength, int rWidth);

 protected:
  void OnFirstActive() override { EnsureBuilt(); }

 private:
  std::vector<glm::vec3> mOriVertices;
  std::vector<glm::vec3> mCurVertices;
  std::vector<uint32_t> mTriangles;
  eng::Ref<eng::MeshHolder> mMF;
  bool mBuilt = false;
};
