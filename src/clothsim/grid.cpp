/*
 * Makes the points and the triangle indices of a sheet; the two fit together only when built with
 * the same side counts, since both number particles row by row.
 */
#include "clothsim/grid.h"

namespace clothsim {

std::vector<glm::vec3> MakeFlatGrid(int rRows, int rColumns, float rCell) {
  std::vector<glm::vec3> positions;
  if (rRows <= 0 || rColumns <= 0) return positions;
  // Each side is widened before multiplying, so the product is not formed in int.
  positions.reserve(static_cast<size_t>(rRows) * static_cast<size_t>(rColumns));
  for (int r = 0; r < rRows; ++r) {
    for (int c = 0; c < rColumns; ++c) {
      positions.emplace_back(static_cast<float>(c) * rCell, 0.0f, static_cast<float>(r) * rCell);
    }
  }
  return positions;
}

std::vector<uint32_t> GridTriangles(int rRows, int rColumns) {
  std::vector<uint32_t> indices;
  if (rRows < kMinGridSide || rColumns < kMinGridSide) return indices;
  indices.reserve(static_cast<size_t>(rRows - 1) * static_cast<size_t>(rColumns - 1) * 6);
  const auto columns = static_cast<uint32_t>(rColumns);
  for (int r = 0; r + 1 < rRows; ++r) {
    for (int c = 0; c + 1 < rColumns; ++c) {
      // With 3 columns, cell (1, 0) has corner 3 and gives (3, 6, 4) and (4, 6, 7).
      const auto corner = static_cast<uint32_t>(GridIndex(r, c, rColumns));
      indices.insert(indices.end(), {corner, corner + columns, corner + 1});
      indices.insert(indices.end(), {corner + 1, corner + columns, corner + columns + 1});
    }
  }
  return indices;
}

}  // namespace clothsim
