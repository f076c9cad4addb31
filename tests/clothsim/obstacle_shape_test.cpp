// The support an obstacle sheet gives cloth: a whole thickness over its top, the highest of
// overlapping layers, a skirt over its open border that rounds over the edge and runs down at 45
// degrees to the floor without a step, nothing from walls seen edge-on; and the binned search agrees
// with a brute-force one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "clothsim/grid.h"
#include "clothsim/obstacle_shape.h"
#include "clothsim/settle_metrics.h"

namespace clothsimtest {
namespace {

using clothsim::ObstacleShape;
using clothsim::SupportPlane;

constexpr float kThickness = 0.005f;
// Where the skirts end: the rest height of cloth on a surface at 0.
constexpr float kFloor = 0.5f * kThickness;

// A flat square sheet of 0.05 cells at height rHeight, its corner at (rX, rZ).
struct Mesh {
  std::vector<glm::vec3> vertices;
  std::vector<uint32_t> indices;
};

Mesh FlatSheet(int rRows, int rColumns, float rX, float rHeight, float rZ) {
  Mesh mesh{clothsim::MakeFlatGrid(rRows, rColumns, 0.05f), clothsim::GridTriangles(rRows, rColumns)};
  for (glm::vec3& p : mesh.vertices) p += glm::vec3(rX, rHeight, rZ);
  return mesh;
}

void Append(Mesh& rInto, const Mesh& rMore) {
  const auto base = static_cast<uint32_t>(rInto.vertices.size());
  rInto.vertices.insert(rInto.vertices.end(), rMore.vertices.begin(), rMore.vertices.end());
  for (uint32_t index : rMore.indices) rInto.indices.push_back(base + index);
}

TEST(ObstacleShape, HoldsClothAWholeThicknessOverItsTop) {
  const Mesh sheet = FlatSheet(11, 11, 0.0f, 0.01f, 0.0f);
  const ObstacleShape shape(sheet.vertices, sheet.indices, kThickness, kFloor);
  for (const glm::vec2 point : {glm::vec2(0.25f, 0.25f), glm::vec2(0.013f, 0.49f), glm::vec2(0.05f, 0.1f)}) {
    SupportPlane plane;
    ASSERT_TRUE(shape.SupportAt(point.x, point.y, plane));
    EXPECT_FLOAT_EQ(plane.top, 0.01f + kThickness);
    EXPECT_FLOAT_EQ(plane.ny, 1.0f);
    EXPECT_NEAR(plane.d, 0.01f + kThickness, 1e-7f);
  }
  SupportPlane plane;
  EXPECT_FALSE(shape.SupportAt(0.7f, 0.25f, plane)) << "off the sheet and its skirt";
}

TEST(ObstacleShape, TheHighestOfOverlappingLayersWins) {
  Mesh layers = FlatSheet(5, 5, 0.0f, 0.0f, 0.0f);
  Append(layers, FlatSheet(3, 3, 0.05f, 0.02f, 0.05f));
  Append(layers, FlatSheet(5, 5, 0.0f, 0.01f, 0.0f));
  const ObstacleShape shape(layers.vertices, layers.indices, kThickness, kFloor);
  SupportPlane plane;
  ASSERT_TRUE(shape.SupportAt(0.1f, 0.1f, plane));
  EXPECT_FLOAT_EQ(plane.top, 0.02f + kThickness);
  ASSERT_TRUE(shape.SupportAt(0.01f, 0.18f, plane));
  EXPECT_FLOAT_EQ(plane.top, 0.01f + kThickness);
}

struct BorderCase {
  const char* label;
  float height;  // the sheet's mid-surface over the surface
};

void PrintTo(const BorderCase& rCase, std::ostream* rOut) { *rOut << rCase.label; }

class Border : public ::testing::TestWithParam<BorderCase> {};

TEST_P(Border, RoundsOverTheEdgeAndRunsDownToTheFloorWithoutAStep) {
  const float height = GetParam().height;
  const Mesh sheet = FlatSheet(11, 11, 0.0f, height, 0.0f);
  const ObstacleShape shape(sheet.vertices, sheet.indices, kThickness, kFloor);
  // Walk from inside the sheet across its right border (x = 0.5) and out, 0.1 mm at a time.
  float previous = height + kThickness;
  float steepest = 0.0f;
  bool ended = false;
  for (float x = 0.49f; x < 0.6f; x += 1e-4f) {
    SupportPlane plane;
    if (!shape.SupportAt(x, 0.25f, plane)) {
      ended = true;
      break;
    }
    EXPECT_LE(plane.top, previous + 1e-6f) << "never rising outward, at x = " << x;
    steepest = std::max(steepest, previous - plane.top);
    previous = plane.top;
    const float off = x - 0.5f;
    if (off > 0.0f) {
      EXPECT_GT(plane.nx, 0.0f) << "the skirt pushes outward";
      const float expected = off <= kThickness * 0.7071f ? height + std::sqrt(kThickness * kThickness - off * off)
                                                         : height + kThickness * 1.41421f - off;
      EXPECT_NEAR(plane.top, expected, 1e-5f) << "at x = " << x;
    }
  }
  EXPECT_TRUE(ended);
  // The skirt ends where it has come down to the floor: the rest height of cloth on the surface.
  EXPECT_NEAR(previous, kFloor, 2e-4f);
  EXPECT_LT(steepest, 1.2e-4f) << "no cliff between neighbouring points 0.1 mm apart";
}

INSTANTIATE_TEST_SUITE_P(Heights, Border,
                         ::testing::Values(BorderCase{"LyingOnTheSurface", 0.5f * kThickness},
                                           BorderCase{"ThirdLayerOfAStack", 2.5f * kThickness},
                                           BorderCase{"AShelfHighUp", 0.05f}),
                         [](const ::testing::TestParamInfo<BorderCase>& rInfo) { return rInfo.param.label; });

TEST(ObstacleShape, WallsSeenEdgeOnHoldNothingUp) {
  const std::vector<glm::vec3> wall = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  const std::vector<uint32_t> indices = {0, 1, 2, 0, 2, 3};
  const ObstacleShape shape(wall, indices, kThickness, kFloor);
  EXPECT_EQ(shape.TriangleCount(), 0);
  SupportPlane plane;
  EXPECT_FALSE(shape.SupportAt(0.5f, 0.0f, plane));
}

// A bumpy, jittered sheet (as a settled sheet is), crossed by a huge tilted triangle among its small
// ones, whose borders lie outside the sampled square (so no skirt reaches into it).
Mesh BumpySheet(std::mt19937& rRandom) {
  Mesh mesh = FlatSheet(21, 21, 0.0f, 0.0f, 0.0f);
  const auto unit = [&] { return static_cast<float>(rRandom() % 100000) / 100000.0f; };
  for (glm::vec3& p : mesh.vertices) p += glm::vec3(0.01f * (unit() - 0.5f), 0.03f * unit(), 0.01f * (unit() - 0.5f));
  Append(mesh, Mesh{{{-2.0f, -0.2f, -2.0f}, {3.0f, 0.01f, -2.0f}, {0.5f, 0.2f, 3.0f}}, {0, 1, 2}});
  return mesh;
}

TEST(ObstacleShape, TheBinnedSearchAgreesWithBruteForce) {
  std::mt19937 random(20240611u);
  const Mesh mesh = BumpySheet(random);
  const ObstacleShape shape(mesh.vertices, mesh.indices, kThickness, kFloor);
  clothsim::SupportField brute(-100.0f);
  brute.AddMesh(mesh.vertices, mesh.indices);
  int compared = 0;
  for (int k = 0; k < 4000; ++k) {
    const float x = 0.05f + 0.9f * static_cast<float>(random() % 100000) / 100000.0f;
    const float z = 0.05f + 0.9f * static_cast<float>(random() % 100000) / 100000.0f;
    SupportPlane plane;
    ASSERT_TRUE(shape.SupportAt(x, z, plane)) << x << ", " << z;
    // Inside the sheet the top comes from a triangle (the skirts lie at or below it).
    ASSERT_NEAR(plane.top, brute.HeightAt(x, z) + kThickness, 1e-5f) << x << ", " << z;
    ++compared;
  }
  EXPECT_EQ(compared, 4000);
}

}  // namespace
}  // namespace clothsimtest
