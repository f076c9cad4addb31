#include "clothsim/obstacle_shape.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace clothsim {
namespace {

// A point this close outside a triangle's footprint (metres) still counts as over it, so a point on
// the shared edge of two triangles is never over neither of them through rounding.
constexpr float kEdgeTolerance = 1e-5f;
// Triangles steeper than this (ny below it) hold nothing up and have no usable height plane.
constexpr float kMinUpNormal = 1e-3f;
// The grid stays below this many cells, and its lists below this many entries per item on average;
// a huge or uneven mesh gets coarser cells instead.
constexpr double kMaxCells = 1 << 20;
constexpr double kMaxEntriesPerItem = 64.0;

float Cross2(float rAx, float rAz, float rBx, float rBz) { return rAx * rBz - rAz * rBx; }

// The edge function of edge a -> b, positive on the side rSign points to, in metres.
void EdgeFunction(const glm::vec3& rA, const glm::vec3& rB, float rSign, float& rEx, float& rEz, float& rEc) {
  const float dx = rB.x - rA.x;
  const float dz = rB.z - rA.z;
  const float length = std::sqrt(dx * dx + dz * dz);
  rEx = -rSign * dz / length;
  rEz = rSign * dx / length;
  rEc = -(rEx * rA.x + rEz * rA.z);
}

// The skirt over a border edge rHeight above the floor: a circle of radius t about the edge down to
// 45 degrees (t / sqrt 2 out, t / sqrt 2 up), then a straight 45-degree ramp that meets the edge's own
// height t * sqrt 2 out and the floor rHeight further.
constexpr float kHalfRoot2 = 0.70710678f;
constexpr float kRoot2 = 1.41421356f;

float SkirtReach(float rHeight, float rThickness) { return rThickness * kRoot2 + std::max(rHeight, 0.0f); }

uint64_t EdgeKey(uint32_t rA, uint32_t rB) {
  return rA < rB ? (uint64_t{rA} << 32) | rB : (uint64_t{rB} << 32) | rA;
}

}  // namespace

ObstacleShape::ObstacleShape(std::span<const glm::vec3> rVertices, std::span<const uint32_t> rIndices,
                             float rThickness, float rFloor)
    : mThickness(rThickness), mFloor(rFloor) {
  std::vector<Box> triangleBoxes;
  std::vector<uint64_t> edgeKeys;
  mTriangles.reserve(rIndices.size() / 3);
  triangleBoxes.reserve(rIndices.size() / 3);
  edgeKeys.reserve(rIndices.size());
  double extentSum = 0.0;
  for (size_t t = 0; t + 2 < rIndices.size(); t += 3) {
    const uint32_t ia = rIndices[t], ib = rIndices[t + 1], ic = rIndices[t + 2];
    const glm::vec3& a = rVertices[ia];
    const glm::vec3& b = rVertices[ib];
    const glm::vec3& c = rVertices[ic];
    const float area2 = Cross2(b.x - a.x, b.z - a.z, c.x - a.x, c.z - a.z);
    glm::vec3 normal = glm::cross(b - a, c - a);
    const float normalLength = glm::length(normal);
    if (!(normalLength > 0.0f) || area2 == 0.0f) continue;
    normal /= normalLength;
    if (normal.y < 0.0f) normal = -normal;
    if (normal.y < kMinUpNormal) continue;

    Triangle tri{};
    const float sign = area2 > 0.0f ? 1.0f : -1.0f;
    EdgeFunction(a, b, sign, tri.ex[0], tri.ez[0], tri.ec[0]);
    EdgeFunction(b, c, sign, tri.ex[1], tri.ez[1], tri.ec[1]);
    EdgeFunction(c, a, sign, tri.ex[2], tri.ez[2], tri.ec[2]);
    tri.hx = -normal.x / normal.y;
    tri.hz = -normal.z / normal.y;
    tri.hc = a.y - tri.hx * a.x - tri.hz * a.z;
    tri.nx = normal.x;
    tri.ny = normal.y;
    tri.nz = normal.z;
    tri.nd = glm::dot(normal, a);
    mTriangles.push_back(tri);
    edgeKeys.insert(edgeKeys.end(), {EdgeKey(ia, ib), EdgeKey(ib, ic), EdgeKey(ic, ia)});

    const Box box{std::min({a.x, b.x, c.x}) - kEdgeTolerance, std::min({a.z, b.z, c.z}) - kEdgeTolerance,
                  std::max({a.x, b.x, c.x}) + kEdgeTolerance, std::max({a.z, b.z, c.z}) + kEdgeTolerance};
    triangleBoxes.push_back(box);
    extentSum += std::max(box.maxX - box.minX, box.maxZ - box.minZ);
  }
  if (mTriangles.empty()) return;

  // The border: edges that only one kept triangle uses, in a fixed (sorted) order.
  std::sort(edgeKeys.begin(), edgeKeys.end());
  std::vector<Box> edgeBoxes;
  float skirtReach = 0.0f;
  for (size_t k = 0; k < edgeKeys.size();) {
    size_t same = k + 1;
    while (same < edgeKeys.size() && edgeKeys[same] == edgeKeys[k]) ++same;
    if (same == k + 1) {
      const glm::vec3& a = rVertices[static_cast<uint32_t>(edgeKeys[k] >> 32)];
      const glm::vec3& b = rVertices[static_cast<uint32_t>(edgeKeys[k] & 0xffffffffu)];
      const glm::vec3 e = b - a;
      const float lengthXZ2 = e.x * e.x + e.z * e.z;
      mEdges.push_back({a.x, a.y, a.z, e.x, e.y, e.z, lengthXZ2 > 0.0f ? 1.0f / lengthXZ2 : 0.0f});
      // The skirt reaches out until its 45-degree ramp has come down to the floor.
      const float reach = SkirtReach(std::max(a.y, b.y) - rFloor, rThickness);
      skirtReach = std::max(skirtReach, reach);
      edgeBoxes.push_back({std::min(a.x, b.x) - reach, std::min(a.z, b.z) - reach, std::max(a.x, b.x) + reach,
                           std::max(a.z, b.z) + reach});
    }
    k = same;
  }

  mMinX = triangleBoxes[0].minX;
  mMinZ = triangleBoxes[0].minZ;
  mMaxX = triangleBoxes[0].maxX;
  mMaxZ = triangleBoxes[0].maxZ;
  for (const Box& box : triangleBoxes) {
    mMinX = std::min(mMinX, box.minX);
    mMinZ = std::min(mMinZ, box.minZ);
    mMaxX = std::max(mMaxX, box.maxX);
    mMaxZ = std::max(mMaxZ, box.maxZ);
  }
  mMinX -= skirtReach;
  mMinZ -= skirtReach;
  mMaxX += skirtReach;
  mMaxZ += skirtReach;

  // Cells of a quarter of the typical triangle: a point's cell then mostly lies inside one quad and
  // holds its two triangles, and a triangle lands in a few dozen cells.
  const double spanX = static_cast<double>(mMaxX) - mMinX;
  const double spanZ = static_cast<double>(mMaxZ) - mMinZ;
  double cell = 0.25 * extentSum / static_cast<double>(mTriangles.size());
  cell = std::max({cell, std::sqrt(spanX * spanZ / kMaxCells), spanX / 4096.0, spanZ / 4096.0, 1e-6});
  for (;;) {
    mCellsX = std::max(1, static_cast<int>(std::ceil(spanX / cell)));
    mCellsZ = std::max(1, static_cast<int>(std::ceil(spanZ / cell)));
    mInvCell = static_cast<float>(1.0 / cell);
    double entries = 0.0;
    for (const Box& box : triangleBoxes) {
      entries += (std::floor((box.maxX - mMinX) * mInvCell) - std::floor((box.minX - mMinX) * mInvCell) + 1.0) *
                 (std::floor((box.maxZ - mMinZ) * mInvCell) - std::floor((box.minZ - mMinZ) * mInvCell) + 1.0);
    }
    if (entries <= kMaxEntriesPerItem * static_cast<double>(triangleBoxes.size()) || (mCellsX == 1 && mCellsZ == 1)) {
      break;
    }
    cell *= 2.0;
  }
  Bin(triangleBoxes, mTriangleBins);
  Bin(edgeBoxes, mEdgeBins);
}

void ObstacleShape::Bin(std::span<const Box> rBoxes, Bins& rBins) const {
  const auto range = [&](const Box& rBox, int& rX0, int& rZ0, int& rX1, int& rZ1) {
    rX0 = std::clamp(static_cast<int>((rBox.minX - mMinX) * mInvCell), 0, mCellsX - 1);
    rZ0 = std::clamp(static_cast<int>((rBox.minZ - mMinZ) * mInvCell), 0, mCellsZ - 1);
    rX1 = std::clamp(static_cast<int>((rBox.maxX - mMinX) * mInvCell), 0, mCellsX - 1);
    rZ1 = std::clamp(static_cast<int>((rBox.maxZ - mMinZ) * mInvCell), 0, mCellsZ - 1);
  };
  const size_t cellCount = static_cast<size_t>(mCellsX) * static_cast<size_t>(mCellsZ);
  rBins.start.assign(cellCount + 1, 0);
  int x0, z0, x1, z1;
  for (const Box& box : rBoxes) {
    range(box, x0, z0, x1, z1);
    for (int z = z0; z <= z1; ++z) {
      for (int x = x0; x <= x1; ++x) ++rBins.start[static_cast<size_t>(z) * static_cast<size_t>(mCellsX) + x + 1];
    }
  }
  for (size_t k = 0; k < cellCount; ++k) rBins.start[k + 1] += rBins.start[k];
  rBins.items.resize(rBins.start[cellCount]);
  std::vector<uint32_t> fill(rBins.start.begin(), rBins.start.end() - 1);
  for (size_t item = 0; item < rBoxes.size(); ++item) {
    range(rBoxes[item], x0, z0, x1, z1);
    for (int z = z0; z <= z1; ++z) {
      for (int x = x0; x <= x1; ++x) {
        rBins.items[fill[static_cast<size_t>(z) * static_cast<size_t>(mCellsX) + x]++] = static_cast<uint32_t>(item);
      }
    }
  }
}

int ObstacleShape::CellOf(float rX, float rZ) const {
  if (!(rX >= mMinX && rX <= mMaxX && rZ >= mMinZ && rZ <= mMaxZ)) return -1;
  const int cx = std::min(static_cast<int>((rX - mMinX) * mInvCell), mCellsX - 1);
  const int cz = std::min(static_cast<int>((rZ - mMinZ) * mInvCell), mCellsZ - 1);
  return cz * mCellsX + cx;
}

bool ObstacleShape::SupportAt(float rX, float rZ, SupportPlane& rOut) const {
  const int cell = CellOf(rX, rZ);
  if (cell < 0) return false;
  const auto k = static_cast<size_t>(cell);
  const float thickness = mThickness;
  bool found = false;
  for (uint32_t item = mTriangleBins.start[k]; item < mTriangleBins.start[k + 1]; ++item) {
    const Triangle& tri = mTriangles[mTriangleBins.items[item]];
    const float e0 = tri.ex[0] * rX + tri.ez[0] * rZ + tri.ec[0];
    const float e1 = tri.ex[1] * rX + tri.ez[1] * rZ + tri.ec[1];
    const float e2 = tri.ex[2] * rX + tri.ez[2] * rZ + tri.ec[2];
    if (e0 < -kEdgeTolerance || e1 < -kEdgeTolerance || e2 < -kEdgeTolerance) continue;
    const float top = tri.hx * rX + tri.hz * rZ + tri.hc + thickness;
    if (found && !(top > rOut.top)) continue;
    // The triangle's plane raised so that a point straight above it clears it by a whole thickness:
    // n.(p - p0) = ny * height gap.
    rOut = {tri.nx, tri.ny, tri.nz, tri.nd + thickness * tri.ny, top};
    found = true;
  }
  const float roundEnd = thickness * kHalfRoot2;
  for (uint32_t item = mEdgeBins.start[k]; item < mEdgeBins.start[k + 1]; ++item) {
    const Edge& edge = mEdges[mEdgeBins.items[item]];
    const float u =
        std::clamp(((rX - edge.ax) * edge.ex + (rZ - edge.az) * edge.ez) * edge.invLengthXZ2, 0.0f, 1.0f);
    const float qx = edge.ax + u * edge.ex, qy = edge.ay + u * edge.ey, qz = edge.az + u * edge.ez;
    const float dx = rX - qx, dz = rZ - qz;
    const float off = std::sqrt(dx * dx + dz * dz);
    // On the round the normal runs from the edge to the point above (x, z); on the ramp it leans
    // out at 45 degrees. Straight above the edge it points up.
    float top, nx, ny, nz;
    if (off <= roundEnd) {
      const float rise = std::sqrt(thickness * thickness - off * off);
      top = qy + rise;
      const float inverse = 1.0f / thickness;
      nx = dx * inverse;
      ny = rise * inverse;
      nz = dz * inverse;
    } else {
      top = qy + thickness * kRoot2 - off;
      const float inverse = kHalfRoot2 / off;
      nx = dx * inverse;
      ny = kHalfRoot2;
      nz = dz * inverse;
    }
    if (!(top > mFloor) || (found && !(top > rOut.top))) continue;
    rOut = {nx, ny, nz, nx * rX + ny * top + nz * rZ, top};
    found = true;
  }
  return found;
}

}  // namespace clothsim
