/*
 * Reduces particle positions to a few numbers: worst edge strain, top speed and the gaps over a
 * support. Strain and speed need only the arrays they are given. For clearance, a SupportField is
 * first filled through AddMesh, then MeasureClearance asks it for the height under each particle.
 * Each such query walks the whole triangle list, so the cost grows with particles times triangles.
 */
#include "clothsim/settle_metrics.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "clothsim/grid.h"

namespace clothsim {

float MaxEdgeStrain(std::span<const glm::vec3> rPositions, std::span<const glm::vec3> rRest, int rRows, int rColumns) {
  // Negative sides become 0 first, as casting them straight to size_t would wrap to a huge count.
  const size_t count = static_cast<size_t>(std::max(rRows, 0)) * static_cast<size_t>(std::max(rColumns, 0));
  if (rPositions.size() != count || rRest.size() != count) return 0.0f;
  float worst = 0.0f;
  const auto edge = [&](int rA, int rB) {
    const auto a = static_cast<size_t>(rA), b = static_cast<size_t>(rB);
    const float rest = glm::distance(rRest[a], rRest[b]);
    // Squeezing counts like stretching: at rest length 0.05, both 0.049 and 0.051 give a strain of
    // 0.02. Edges without rest length are skipped to avoid dividing by zero.
    if (rest > 0.0f) worst = std::max(worst, std::fabs(glm::distance(rPositions[a], rPositions[b]) / rest - 1.0f));
  };
  for (int r = 0; r < rRows; ++r) {
    for (int c = 0; c < rColumns; ++c) {
      const int i = GridIndex(r, c, rColumns);
      // Looking only one column and one row ahead visits each edge once.
      if (c + 1 < rColumns) edge(i, i + 1);
      if (r + 1 < rRows) edge(i, i + rColumns);
    }
  }
  return worst;
}

float MaxSpeed(std::span<const glm::vec3> rBefore, std::span<const glm::vec3> rAfter, float rDt) {
  float worst = 0.0f;
  const size_t count = std::min(rBefore.size(), rAfter.size());
  for (size_t i = 0; i < count; ++i) worst = std::max(worst, glm::distance(rBefore[i], rAfter[i]));
  // rDt must be above zero. A largest move of 0.01 over 0.02 s gives 0.5.
  return worst / rDt;
}

// Corners are copied, so the spans may go away afterwards, and repeated calls add up. Indices are
// not checked against rVertices; one or two left over at the end are ignored.
void SupportField::AddMesh(std::span<const glm::vec3> rVertices, std::span<const uint32_t> rIndices) {
  for (size_t k = 0; k + 2 < rIndices.size(); k += 3) {
    const glm::vec3& a = rVertices[rIndices[k]];
    const glm::vec3& b = rVertices[rIndices[k + 1]];
    const glm::vec3& c = rVertices[rIndices[k + 2]];
    mTriangles.push_back({a, b, c, std::min({a.x, b.x, c.x}), std::min({a.z, b.z, c.z}), std::max({a.x, b.x, c.x}),
                          std::max({a.z, b.z, c.z})});
  }
}

float SupportField::HeightAt(float rX, float rZ) const {
  float top = mSurface;
  for (const Triangle& tri : mTriangles) {
    if (rX < tri.minX - 1e-5f || rX > tri.maxX + 1e-5f || rZ < tri.minZ - 1e-5f || rZ > tri.maxZ + 1e-5f) continue;
    // Barycentric coordinates of (x, z) in the triangle's footprint, in double for a clean edge test.
    const double ax = tri.a.x, az = tri.a.z;
    const double e1x = tri.b.x - ax, e1z = tri.b.z - az, e2x = tri.c.x - ax, e2z = tri.c.z - az;
    const double det = e1x * e2z - e1z * e2x;
    // det is twice the signed footprint area, near zero for a triangle seen edge-on from above.
    // Its sign cancels in u and v, so either winding works.
    if (std::fabs(det) < 1e-14) continue;
    const double px = rX - ax, pz = rZ - az;
    const double u = (px * e2z - pz * e2x) / det;
    const double v = (e1x * pz - e1z * px) / det;
    constexpr double kEdge = -1e-6;
    // kEdge is negative, so the sum may reach 1.000001 and points on a shared edge are kept.
    if (u < kEdge || v < kEdge || u + v > 1.0 - kEdge) continue;
    const double height = tri.a.y + u * (tri.b.y - tri.a.y) + v * (tri.c.y - tri.a.y);
    top = std::max(top, static_cast<float>(height));
  }
  return top;
}

Clearance MeasureClearance(std::span<const glm::vec3> rPositions, const SupportField& rSupport) {
  Clearance result;
  if (rPositions.empty()) return result;
  double sum = 0.0;
  // Seeded from a real gap: starting from the default 0 would hide the minimum of a sheet that
  // lies wholly above its support.
  result.min = rPositions[0].y - rSupport.HeightAt(rPositions[0].x, rPositions[0].z);
  for (const glm::vec3& p : rPositions) {
    const float gap = p.y - rSupport.HeightAt(p.x, p.z);
    result.min = std::min(result.min, gap);
    sum += gap;
    if (gap < 0.0f) ++result.below;
  }
  result.mean = static_cast<float>(sum / static_cast<double>(rPositions.size()));
  return result;
}

}  // namespace clothsim
