// The roll's spiral: a flat sheet curled up from its free end (the last row) by a count of segments.
// For j = count, count - 1, ..., 1 the last j rows turn about the object-local x axis by
// angle(j) = coefficient * (j + 1) - spiralAngle degrees around the vertex of the same column in row
// R - 1 - j; the turns accumulate, so the bends tighten toward the free end and the sheet rolls up on
// its +y side. Count 0 or less is the flat sheet; a count past R - 1 rolls the whole sheet (row 0,
// the fixed end, never moves).
// Build() always starts from the flat sheet it was given and allocates nothing. A sheet whose rows
// each lie at one height and depth and whose columns each keep one x (every flat grid) rolls the same
// way in every column, so one column is turned and copied across: the result is bit for bit what
// turning every vertex gives. Any other sheet turns every vertex.
#pragma once

#include <span>
#include <vector>

#include <glm/vec3.hpp>

class ClothSpiral {
 public:
  // Keeps a copy of the flat sheet: rows of rColumns vertices (rColumns >= 1, the count a multiple).
  void SetSheet(std::span<const glm::vec3> rFlat, int rColumns);
  int Rows() const { return mRows; }
  int Columns() const { return mColumns; }
  bool TurnsOneColumn() const { return mUniform; }

  // The sheet rolled by rCount segments into rOut, which holds as many vertices as the sheet.
  void Build(int rCount, float rSpiralAngle, float rSpiralCoefficient, std::span<glm::vec3> rOut);

 private:
  std::vector<glm::vec3> mFlat;
  std::vector<float> mY;  // per row, the one-column turn
  std::vector<float> mZ;
  int mColumns = 1;
  int mRows = 0;
  bool mUniform = false;
};
