// A static triangle mesh that cloth lies on (internal to the solver): a settled sheet spread earlier.
// Built once when it registers: every triangle that is not edge-on from above is binned by its
// footprint in x and z into a uniform 2D grid, so what lies under a point is found by testing the few
// triangles of one cell. Seen from above the shape is solid: cloth under it belongs on top of it (a
// sheet spread later lies over the earlier ones).
//
// Cloth rests a whole thickness over the mesh (half its own, half the obstacle's). Around the open
// border of the mesh the support does not drop off a cliff: it rounds over the edge (a circle of
// radius `thickness` about it) until it slopes at 45 degrees, then runs down at 45 degrees until it
// meets the floor (the lowest rest height cloth can have: the surface's). So a particle at a border,
// even one of a tall stack, feels a continuous slope, never a height that flips with a hair's move
// (which made edges buzz), and cloth drapes over a stack's edge the way it does over a step.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

namespace clothsim {

// Where a particle must stay: n.p >= d, with n unit; `top` is the height it must reach straight above
// the query point.
struct SupportPlane {
  float nx = 0.0f, ny = 1.0f, nz = 0.0f, d = 0.0f;
  float top = 0.0f;
};

class ObstacleShape {
 public:
  ObstacleShape() = default;
  // rVertices in world space; rIndices three per triangle, every index below rVertices.size() (the
  // solver has checked both). rThickness is the cloth's, rFloor the height where the skirts end.
  ObstacleShape(std::span<const glm::vec3> rVertices, std::span<const uint32_t> rIndices, float rThickness,
                float rFloor);

  // The highest support the mesh gives a particle at (rX, rZ); false when the point is off the mesh
  // and its skirt.
  bool SupportAt(float rX, float rZ, SupportPlane& rOut) const;
  // What the shape was built for: a change of either needs a new shape.
  float Thickness() const { return mThickness; }
  float Floor() const { return mFloor; }
  int TriangleCount() const { return static_cast<int>(mTriangles.size()); }
  int BorderEdgeCount() const { return static_cast<int>(mEdges.size()); }

  // Whether the footprint with its skirt meets the rectangle [rMinX, rMaxX] x [rMinZ, rMaxZ].
  bool Overlaps(float rMinX, float rMinZ, float rMaxX, float rMaxZ) const {
    return !mTriangles.empty() && rMaxX >= mMinX && rMinX <= mMaxX && rMaxZ >= mMinZ && rMinZ <= mMaxZ;
  }

 private:
  // Three edge functions in x-z scaled to signed distances (positive inside), the height plane
  // y = hx*x + hz*z + hc, and the unit plane n.p = nd with ny > 0. One cache line.
  struct Triangle {
    float ex[3], ez[3], ec[3];
    float hx, hz, hc;
    float nx, ny, nz, nd;
  };
  // A border edge from a, along e = b - a; invLengthXZ2 = 1 / |e.xz|^2 (0 when it stands vertical).
  struct Edge {
    float ax, ay, az, ex, ey, ez, invLengthXZ2;
  };
  // Cell k holds items[start[k] .. start[k + 1]), cells row by row along x.
  struct Bins {
    std::vector<uint32_t> start;
    std::vector<uint32_t> items;
  };
  struct Box {
    float minX, minZ, maxX, maxZ;
  };

  void Bin(std::span<const Box> rBoxes, Bins& rBins) const;
  int CellOf(float rX, float rZ) const;

  std::vector<Triangle> mTriangles;
  std::vector<Edge> mEdges;
  Bins mTriangleBins;
  Bins mEdgeBins;
  float mThickness = 0.0f;
  float mFloor = 0.0f;
  float mMinX = 0.0f, mMinZ = 0.0f, mMaxX = 0.0f, mMaxZ = 0.0f;
  float mInvCell = 1.0f;
  int mCellsX = 0, mCellsZ = 0;
};

}  // namespace clothsim
