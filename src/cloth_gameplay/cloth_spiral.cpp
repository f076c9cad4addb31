/*
 * Curls a flat sheet by turning ever shorter groups of rows at its free end, each around the row
 * just before the group. SetSheet copies the sheet, decides whether one column can stand for all
 * of them and sizes the work arrays; it has to run before Build. Build then turns either one
 * height and depth per row or each vertex in the output, always starting from the flat copy.
 */
#include "cloth_gameplay/cloth_spiral.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/trigonometric.hpp>

namespace {

// Compares bits because == takes 0 and -0 as equal, which would break the exact match between the
// two ways of turning.
bool SameBits(float rA, float rB) { return std::memcmp(&rA, &rB, sizeof(float)) == 0; }

// Every row at one height and depth, every column at one x, and no x a negative zero (turning adds
// +0 to x, which keeps every other value exactly and only flips that sign).
bool IsColumnUniform(const std::vector<glm::vec3>& rFlat, int rColumns, int rRows) {
  for (int c = 0; c < rColumns; ++c) {
    const float x = rFlat[static_cast<size_t>(c)].x;
    if (x == 0.0f && std::signbit(x)) return false;
  }
  for (int r = 0; r < rRows; ++r) {
    const glm::vec3& first = rFlat[static_cast<size_t>(r * rColumns)];
    for (int c = 0; c < rColumns; ++c) {
      const glm::vec3& vertex = rFlat[static_cast<size_t>(r * rColumns + c)];
      if (!SameBits(vertex.y, first.y) || !SameBits(vertex.z, first.z)) return false;
      if (!SameBits(vertex.x, rFlat[static_cast<size_t>(c)].x)) return false;
    }
  }
  return true;
}

}  // namespace

void ClothSpiral::SetSheet(std::span<const glm::vec3> rFlat, int rColumns) {
  mColumns = std::max(rColumns, 1);
  mFlat.assign(rFlat.begin(), rFlat.end());
  mRows = static_cast<int>(mFlat.size()) / mColumns;
  mUniform = IsColumnUniform(mFlat, mColumns, mRows);
  // Sized here so that Build, which runs for every animation step, needs no memory of its own.
  mY.assign(static_cast<size_t>(mRows), 0.0f);
  mZ.assign(static_cast<size_t>(mRows), 0.0f);
}

void ClothSpiral::Build(int rCount, float rSpiralAngle, float rSpiralCoefficient, std::span<glm::vec3> rOut) {
  const int rows = mRows;
  const int columns = mColumns;
  // Past R - 1 the pivot row would lie before row 0.
  const int count = std::min(rCount, rows - 1);
  // The general path turns vertices in place and needs the flat sheet in rOut first. The
  // one-column path overwrites all of rOut at the end, so it skips the copy.
  if (!mUniform || count <= 0) std::copy(mFlat.begin(), mFlat.end(), rOut.begin());
  if (count <= 0) return;

  if (mUniform) {
    for (int r = 0; r < rows; ++r) {
      mY[static_cast<size_t>(r)] = mFlat[static_cast<size_t>(r * columns)].y;
      mZ[static_cast<size_t>(r)] = mFlat[static_cast<size_t>(r * columns)].z;
    }
  }
  // The order matters: each pivot must already have been moved by the longer turns before it. With
  // 31 rows and count 29, the first turn moves rows 2 to 30 around row 1, the last only row 30
  // around row 29.
  for (int j = count; j >= 1; --j) {
    // With coefficient 3 and angle 120, j = 29 gives 3 * 30 - 120 = -30 degrees and j = 1 gives
    // -114. At -30 degrees a row 0.05 further along z rises by 0.025, toward +y.
    const float theta = glm::radians(rSpiralCoefficient * static_cast<float>(j + 1) - rSpiralAngle);
    const float cosTheta = std::cos(theta);
    const float sinTheta = std::sin(theta);
    const int pivot = rows - 1 - j;
    if (mUniform) {
      const float qy = mY[static_cast<size_t>(pivot)];
      const float qz = mZ[static_cast<size_t>(pivot)];
      for (int r = rows - j; r < rows; ++r) {
        // Both differences are taken before either value is written, as each new coordinate needs
        // both old ones.
        const float dy = mY[static_cast<size_t>(r)] - qy;
        const float dz = mZ[static_cast<size_t>(r)] - qz;
        mY[static_cast<size_t>(r)] = qy + (dy * cosTheta - dz * sinTheta);
        mZ[static_cast<size_t>(r)] = qz + (dy * sinTheta + dz * cosTheta);
      }
      continue;
    }
    for (int r = rows - j; r < rows; ++r) {
      glm::vec3* row = rOut.data() + static_cast<size_t>(r * columns);
      const glm::vec3* pivots = rOut.data() + static_cast<size_t>(pivot * columns);
      for (int c = columns - 1; c >= 0; --c) {
        const glm::vec3 q = pivots[c];
        const glm::vec3 d = row[c] - q;
        row[c] = q + glm::vec3(d.x, d.y * cosTheta - d.z * sinTheta, d.y * sinTheta + d.z * cosTheta);
      }
    }
  }
  if (mUniform) {
    for (int r = 0; r < rows; ++r) {
      const float y = mY[static_cast<size_t>(r)];
      const float z = mZ[static_cast<size_t>(r)];
      glm::vec3* row = rOut.data() + static_cast<size_t>(r * columns);
      // Turning about x leaves x alone, so the first row's x serves every row.
      for (int c = 0; c < columns; ++c) row[c] = glm::vec3(mFlat[static_cast<size_t>(c)].x, y, z);
    }
  }
}
