// One simulated sheet inside the solver (internal): a grid of particles with its rest shape, its hot
// state in flat arrays, and the stages of a step that work on it. The public face is solver.h.
//
// Hot data lives in one block of float arrays of equal length (positions p, substep start positions
// q, velocities v, inverse masses w, support planes s, and per link family a rest length and an on/off
// mask, indexed by the link's first particle), so each stage walks a few arrays forward.
// The grid is stored in 16 blocks by row and column modulo 4: first the columns c = 0 (mod 4), in it
// the rows r = 0 (mod 4), then r = 1, 2, 3 (mod 4), each block row by row with the block's columns
// side by side; then the columns c = 1 (mod 4), and so on. Every column group has one guard row after
// its rows and at least one padding column overall. A link family then joins whole blocks to whole
// blocks at a fixed distance, so it is a few long, branch-free loops that vectorise, and links of one
// colour (chosen by residue) share no particle. Padding particles never move (w 0); links that would
// reach padding from a real particle, or wrap into the next row, are masked off.
// Links are implicit in the grid: edges along rows and columns, both diagonals of each cell, skip-one
// bends along rows and columns.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "clothsim/settings.h"

namespace clothsim {

class ObstacleShape;

// An obstacle as one body's step sees it.
struct ObstacleView {
  const ObstacleShape* shape = nullptr;
  int stackLevel = 0;
};

enum class EHot : uint8_t {
  Px, Py, Pz,  // positions, world space
  Qx, Qy, Qz,  // positions at the start of the substep
  Vx, Vy, Vz,  // velocities
  W,           // inverse mass; 0 pins the particle (and every padding particle)
  Sx, Sy, Sz, Sd,    // support plane under the particle: s.p >= sd
  Ax, Az,            // where (x, z) the particle stood when its support was last searched
  RestRow,           // (r, c)-(r, c+1)
  RestColumn,        // (r, c)-(r+1, c)
  RestDiagonal,      // (r, c)-(r+1, c+1)
  RestAntiDiagonal,  // (r, c+1)-(r+1, c), kept at (r, c+1)
  RestBendRow,       // (r, c)-(r, c+2)
  RestBendColumn,    // (r, c)-(r+2, c)
  MaskRow,           // 1 where the link exists, 0 where it would reach padding or wrap a row
  MaskDiagonal,
  MaskAntiDiagonal,
  MaskBendRow,
  Count
};

struct Body {
  uint32_t generation = 0;
  bool alive = false;
  bool enabled = true;
  int rows = 0;
  int columns = 0;
  int count = 0;  // rows * columns real particles
  ClothMaterial material;
  glm::mat4 localToWorld{1.0f};
  glm::mat4 worldToLocal{1.0f};
  std::vector<glm::vec3> restLocal;
  // The shortest grid edge of the rest shape in world units (the thickness must stay below it).
  float shortestEdge = 0.0f;
  // Layers under the body at its last step: 0 on the bare surface, else 1 + the highest obstacle's.
  int stackLevel = 0;
  // The supports are kept while a particle stays within a hair of where they were searched and the
  // obstacles and settings stay as they were (supportsVersion names the solver's world of obstacles).
  bool supportsValid = false;
  uint64_t supportsVersion = 0;
  std::vector<uint16_t> supportLevel;  // per slot: the layers under the particle
  std::vector<int> searchList;         // scratch of FindSupports: the slots to search this step

  // Stored row of grid row 4k + m is groupStart[m] + k, within every column group.
  int groupStart[4] = {};
  int groupColumns = 0;  // columns per column group: column 4k + m is entry k of group m's rows
  int groupStride = 0;   // floats per column group: (rows + 1 guard row) * groupColumns
  size_t length = 0;     // floats in each hot array: 4 column groups, rounded up
  std::vector<float> hot;

  float* Hot(EHot rArray) { return hot.data() + static_cast<size_t>(rArray) * length; }
  const float* Hot(EHot rArray) const { return hot.data() + static_cast<size_t>(rArray) * length; }
  int StoredRow(int rRow) const { return groupStart[rRow % 4] + rRow / 4; }
  // Where the particle of row r, column c lives in the hot arrays.
  int Slot(int rRow, int rColumn) const {
    return rColumn % 4 * groupStride + StoredRow(rRow) * groupColumns + rColumn / 4;
  }
  // The same for grid index rIndex (r * columns + c).
  int Slot(int rIndex) const { return Slot(rIndex / columns, rIndex % columns); }
  // The extent the per-particle loops cover: every slot (padding does not move).
  int SlotCount() const { return 4 * groupStride; }
};

// Sizes the arrays for the grid, sets masks and rest lengths from the rest shape under localToWorld,
// and resets to rest. restLocal, rows, columns, material and the transforms must be set.
void BuildBody(Body& rBody);
// Rest lengths and shortestEdge from the rest shape under localToWorld.
void ComputeRestLengths(Body& rBody);
// Positions at the rest shape, at rest; inverse masses from the material (pins are cleared).
void ResetBodyToRest(Body& rBody);

// The stages of one step, in the order Solver::Step runs them (see EStage in solver.h).
// rVersion changes whenever the obstacles or the settings do; supports found under another version
// are searched again.
void FindSupports(Body& rBody, std::span<const ObstacleView> rObstacles, const SolverSettings& rSettings,
                  uint64_t rVersion);
void Predict(Body& rBody, const glm::vec3& rGravity, float rSubstep);
void SolveStretch(Body& rBody, float rAlphaTilde);
void SolveShear(Body& rBody, float rAlphaTilde);
void SolveBend(Body& rBody, float rAlphaTilde);
void SolveContacts(Body& rBody, float rMaxLift);
void UpdateVelocities(Body& rBody, float rSubstep);
void DampRelative(Body& rBody, float rShare);

}  // namespace clothsim
