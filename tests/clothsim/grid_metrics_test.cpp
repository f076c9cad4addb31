// The sheet grid shared with the game's meshes, and the settle measures the tests and benchmarks use.
#include <gtest/gtest.h>

#include <vector>

#include <glm/geometric.hpp>

#include "clothsim/grid.h"
#include "clothsim/settle_metrics.h"

namespace clothsimtest {
namespace {

// Vertices are numbered row by row, so vertex 4 is row 1, column 1, at (0.05, 0, 0.05). Each cell
// gives two triangles: the first yields 0, 3, 1 and 1, 3, 4.
TEST(Grid, TwoColumnsByOneRowMakesTheGamesTriangleList) {
  // width 2, length 1: 2 rows of 3 vertices.
  EXPECT_EQ(clothsim::GridTriangles(2, 3), (std::vector<uint32_t>{0, 3, 1, 1, 3, 4, 1, 4, 2, 2, 4, 5}));
  const std::vector<glm::vec3> flat = clothsim::MakeFlatGrid(2, 3, 0.05f);
  ASSERT_EQ(flat.size(), 6u);
  EXPECT_EQ(flat[4], glm::vec3(0.05f, 0.0f, 0.05f));
  EXPECT_EQ(flat[2], glm::vec3(0.1f, 0.0f, 0.0f));
}

TEST(Grid, TrianglesFaceUpOnAFlatSheet) {
  const std::vector<glm::vec3> flat = clothsim::MakeFlatGrid(4, 5, 0.05f);
  const std::vector<uint32_t> indices = clothsim::GridTriangles(4, 5);
  // Four rows of five vertices enclose 3 by 4 cells, with six indices each: 72 in all.
  ASSERT_EQ(indices.size(), 3u * 4u * 6u);
  for (size_t k = 0; k < indices.size(); k += 3) {
    const glm::vec3& a = flat[indices[k]];
    // The winding goes from a vertex along +z, then toward +x, and z cross x points up.
    const glm::vec3 normal = glm::cross(flat[indices[k + 1]] - a, flat[indices[k + 2]] - a);
    EXPECT_GT(normal.y, 0.0f) << "triangle " << k / 3;
  }
}

TEST(Grid, ASheetWithASideBelowTwoHasNoTriangles) {
  EXPECT_TRUE(clothsim::GridTriangles(1, 5).empty());
  EXPECT_TRUE(clothsim::GridTriangles(5, 1).empty());
  EXPECT_TRUE(clothsim::MakeFlatGrid(0, 5, 0.05f).empty());
}

TEST(SettleMetrics, StrainIsTheWorstEdgeStretchOrSquash) {
  const std::vector<glm::vec3> rest = clothsim::MakeFlatGrid(3, 3, 0.05f);
  std::vector<glm::vec3> now = rest;
  now[8].x += 0.001f;  // the last particle moves out: its row edge stretches 2 %
  // The column edge ending at the same particle tilts by only about 0.02 %, so the row edge
  // decides the result.
  EXPECT_NEAR(clothsim::MaxEdgeStrain(now, rest, 3, 3), 0.02f, 1e-5f);
  now = rest;
  now[4].z -= 0.0025f;  // the middle particle moves back: one column edge squashes 5 %
  // Edge 1-4 shortens to 0.0475 while edge 4-7 grows to 0.0525, both 5 % off the rest length of
  // 0.05.
  EXPECT_NEAR(clothsim::MaxEdgeStrain(now, rest, 3, 3), 0.05f, 1e-3f);
  // A 3 by 4 grid needs 12 particles and the vectors hold 9.
  EXPECT_EQ(clothsim::MaxEdgeStrain(now, rest, 3, 4), 0.0f) << "sizes that do not fit measure nothing";
}

TEST(SettleMetrics, ClearanceIsTheHeightOverTheTopOfWhatLiesUnder) {
  clothsim::SupportField support(0.0f);
  const std::vector<glm::vec3> ramp = {{0, 0, 0}, {1, 0.1f, 0}, {1, 0.1f, 1}, {0, 0, 1}};
  support.AddMesh(ramp, std::vector<uint32_t>{0, 2, 1, 0, 3, 2});
  // The ramp rises 0.1 per unit of x, hence 0.05 halfway; at x = 2, off the mesh, the field falls
  // back to its base height of 0.
  EXPECT_NEAR(support.HeightAt(0.5f, 0.5f), 0.05f, 1e-6f);
  EXPECT_EQ(support.HeightAt(2.0f, 0.5f), 0.0f);
  const std::vector<glm::vec3> particles = {{0.5f, 0.06f, 0.5f}, {0.5f, 0.04f, 0.2f}, {2.0f, 0.01f, 0.0f}};
  // The clearances are 0.06 - 0.05 = 0.01, 0.04 - 0.05 = -0.01 and, off the ramp, 0.01 - 0 = 0.01.
  // One is negative, and they sum to 0.01 over three particles.
  const clothsim::Clearance clearance = clothsim::MeasureClearance(particles, support);
  EXPECT_EQ(clearance.below, 1);
  EXPECT_NEAR(clearance.min, -0.01f, 1e-6f);
  EXPECT_NEAR(clearance.mean, 0.01f / 3.0f, 1e-6f);
}

TEST(SettleMetrics, SpeedIsTheLongestMoveOverTheStep) {
  const std::vector<glm::vec3> before = {{0, 0, 0}, {1, 0, 0}};
  const std::vector<glm::vec3> after = {{0, 0.001f, 0}, {1, 0, 0.004f}};
  // The longer move decides, not the average: 0.004 over a step of 0.02 is 0.2.
  EXPECT_NEAR(clothsim::MaxSpeed(before, after, 0.02f), 0.2f, 1e-5f);
}

}  // namespace
}  // namespace clothsimtest
