// The cloth sheet's grid layout, shared with the game's sheet meshes: row-major, the particle of row r
// and column c at index r * cols + c; rows run along +z, columns along +x. Each cell is two triangles,
// (c, c + cols, c + 1) and (c + 1, c + cols, c + cols + 1), whose normals face +y on a flat sheet.
// These helpers allocate; call them when a sheet is built, not per step.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

namespace clothsim {

// The fewest rows and columns a simulated sheet may have.
constexpr int kMinGridSide = 2;

constexpr int GridIndex(int rRow, int rColumn, int rColumns) { return rRow * rColumns + rColumn; }

// A flat sheet in its own space: particle (r, c) at (c * rCell, 0, r * rCell). Empty when a side is
// not positive.
std::vector<glm::vec3> MakeFlatGrid(int rRows, int rColumns, float rCell);

// The sheet's triangle list with the winding above; empty when a side is below 2.
std::vector<uint32_t> GridTriangles(int rRows, int rColumns);

}  // namespace clothsim
