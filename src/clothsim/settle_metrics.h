// Measures of a simulated sheet, for tests, benchmarks and debug read-outs: the worst stretch of its
// grid edges, its clearance over what lies under it, and its speed. They read plain position arrays,
// so any solver's sheet can be measured the same way. The support here is found by brute force over
// every triangle (no grid), independently of the solver's own search. Allocate only when built.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

namespace clothsim {

// The largest |length / rest length - 1| over the grid's row and column edges; rRest holds the rest
// shape at world scale (any placement). 0 for mismatched sizes.
float MaxEdgeStrain(std::span<const glm::vec3> rPositions, std::span<const glm::vec3> rRest, int rRows, int rColumns);

// The largest |after - before| / rDt, in units per second.
float MaxSpeed(std::span<const glm::vec3> rBefore, std::span<const glm::vec3> rAfter, float rDt);

// The height of what lies under a point: the work surface and the top of any triangle above it.
class SupportField {
 public:
  explicit SupportField(float rSurfaceHeight) : mSurface(rSurfaceHeight) {}
  // World-space triangles; every three indices make one.
  void AddMesh(std::span<const glm::vec3> rVertices, std::span<const uint32_t> rIndices);
  float HeightAt(float rX, float rZ) const;
  bool OverMesh(float rX, float rZ) const { return HeightAt(rX, rZ) > mSurface; }
  float Surface() const { return mSurface; }

 private:
  struct Triangle {
    glm::vec3 a, b, c;
    float minX, minZ, maxX, maxZ;
  };
  float mSurface;
  std::vector<Triangle> mTriangles;
};

struct Clearance {
  float min = 0.0f;   // the lowest particle's height over its support
  float mean = 0.0f;
  int below = 0;      // particles under their support: sunk into what they should lie on
};

Clearance MeasureClearance(std::span<const glm::vec3> rPositions, const SupportField& rSupport);

}  // namespace clothsim
