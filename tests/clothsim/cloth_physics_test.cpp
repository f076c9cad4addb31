// The physics each part of the solver stands for, checked against what it should do: free flight
// follows gravity and the explicit damping law; friction holds a sheet on a slope gentler than its
// friction angle and lets it slide on a steeper one; each link family undoes its own distortion (and
// without it the distortion stays, so the measure can tell).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "cloth_scene.h"

namespace clothsimtest {
namespace {

using clothsim::BodyId;

// --- free flight ---

struct FlightCase {
  const char* label;
  float damping;
};

void PrintTo(const FlightCase& rCase, std::ostream* rOut) { *rOut << rCase.label; }

class FreeFlight : public ::testing::TestWithParam<FlightCase> {};

TEST_P(FreeFlight, FallsAtTheSpeedGravityAndDampingGive) {
  ClothScene scene;
  clothsim::ClothMaterial material;
  material.damping = GetParam().damping;
  const BodyId sheet = scene.AddSheet(SheetPlacement({0.0f, 3.0f, 0.0f}), material);
  const int steps = 25;
  scene.Run(steps);
  // Each substep adds g h, then keeps (1 - k h) of the velocity: after n substeps
  // v = g (1 - kh) (1 - (1 - kh)^n) / k, which tends to g (1 - e^-kt) / k (and g t without damping).
  const double g = 9.81, k = GetParam().damping, t = steps * kStep;
  const double expected = k == 0.0 ? g * t : g * (1.0 - std::exp(-k * t)) / k;
  for (const glm::vec3& v : scene.Velocities(sheet)) {
    ASSERT_NEAR(-v.y, expected, 0.01 * expected);
    ASSERT_NEAR(v.x, 0.0f, 1e-4f);
    ASSERT_NEAR(v.z, 0.0f, 1e-4f);
  }
}

INSTANTIATE_TEST_SUITE_P(Damping, FreeFlight,
                         ::testing::Values(FlightCase{"None", 0.0f}, FlightCase{"Default", 1.0f},
                                           FlightCase{"Heavy", 4.0f}),
                         [](const ::testing::TestParamInfo<FlightCase>& rInfo) { return rInfo.param.label; });

// --- friction on a slope ---

struct SlopeCase {
  const char* label;
  float slopeDegrees;
  float friction;      // static and kinetic alike
  bool slides;
};

void PrintTo(const SlopeCase& rCase, std::ostream* rOut) { *rOut << rCase.label; }

class Slope : public ::testing::TestWithParam<SlopeCase> {};

// A board 4 m square, tilted about x so that it falls toward -z, as the obstacle under the sheet.
TEST_P(Slope, HoldsTheSheetBelowTheFrictionAngleAndLetsItSlideAbove) {
  const SlopeCase& slope = GetParam();
  ClothScene scene;
  const glm::mat4 tilt = glm::rotate(glm::translate(glm::mat4(1.0f), {0.0f, 1.0f, 0.0f}),
                                     glm::radians(slope.slopeDegrees), glm::vec3(1, 0, 0));
  const std::vector<glm::vec3> board = {{-2, 0, -2}, {2, 0, -2}, {2, 0, 2}, {-2, 0, 2}};
  const std::vector<uint32_t> triangles = {0, 2, 1, 0, 3, 2};
  clothsim::ObstacleDesc desc;
  desc.vertices = board;
  desc.indices = triangles;
  desc.localToWorld = tilt;
  ASSERT_TRUE(scene.Solver().RegisterObstacle(desc).IsOk());
  clothsim::ClothMaterial material;
  material.staticFriction = slope.friction;
  material.kineticFriction = slope.friction;
  // The sheet starts lying on the board, a few millimetres above it.
  const BodyId sheet = scene.AddSheet(tilt * SheetPlacement({-0.5f, 0.008f, -0.75f}), material);
  scene.Run(10);
  const glm::vec3 start = scene.World(sheet)[kRows * kColumns / 2];
  scene.Run(40);
  const glm::vec3 end = scene.World(sheet)[kRows * kColumns / 2];
  const float travelled = glm::distance(start, end);
  if (slope.slides) {
    EXPECT_GT(travelled, 0.05f);
    EXPECT_LT(end.y, start.y) << "it slides downhill";
  } else {
    EXPECT_LT(travelled, 0.002f);
  }
}

INSTANTIATE_TEST_SUITE_P(Friction, Slope,
                         ::testing::Values(SlopeCase{"GentleSlopeHolds", 10.0f, 0.6f, false},
                                           SlopeCase{"SteepSlopeSlides", 40.0f, 0.6f, true},
                                           SlopeCase{"FrictionlessSlides", 10.0f, 0.0f, true}),
                         [](const ::testing::TestParamInfo<SlopeCase>& rInfo) { return rInfo.param.label; });

// --- the link families ---

// The worst strain of the links from (r, c) to (r + dr, c + dc) over the grid.
float LinkStrain(const std::vector<glm::vec3>& rNow, const std::vector<glm::vec3>& rRest, int rDr, int rDc) {
  float worst = 0.0f;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      const int r2 = r + rDr, c2 = c + rDc;
      if (r2 < 0 || r2 >= kRows || c2 < 0 || c2 >= kColumns) continue;
      const size_t a = static_cast<size_t>(r * kColumns + c), b = static_cast<size_t>(r2 * kColumns + c2);
      worst = std::max(worst, std::fabs(glm::distance(rNow[a], rNow[b]) / glm::distance(rRest[a], rRest[b]) - 1.0f));
    }
  }
  return worst;
}

struct DistortionCase {
  const char* label;
  // The sheet's start, from its flat rest shape in its own space.
  std::function<glm::vec3(const glm::vec3&)> distort;
  // The family that must undo it, and how to switch that family off.
  int dr, dc;
  std::function<void(clothsim::ClothMaterial&)> soften;
};

void PrintTo(const DistortionCase& rCase, std::ostream* rOut) { *rOut << rCase.label; }

class LinkFamilies : public ::testing::TestWithParam<DistortionCase> {};

float StrainAfter(const DistortionCase& rCase, bool rWithFamily) {
  clothsim::SolverSettings weightless;
  weightless.gravity = glm::vec3(0.0f);
  ClothScene scene(weightless);
  clothsim::ClothMaterial material;
  material.bendCompliance = 0.0f;
  if (!rWithFamily) rCase.soften(material);
  const glm::mat4 placement = SheetPlacement({0.0f, 5.0f, 0.0f});
  const BodyId sheet = scene.AddSheet(placement, material);
  std::vector<glm::vec3> start = clothsim::MakeFlatGrid(kRows, kColumns, kCell);
  for (glm::vec3& p : start) p = rCase.distort(p);
  EXPECT_TRUE(scene.Solver().SetPositions(sheet, start).IsOk());
  scene.Run(50);
  return LinkStrain(scene.World(sheet), RestWorld(placement), rCase.dr, rCase.dc);
}

TEST_P(LinkFamilies, EachFamilyUndoesItsOwnDistortion) {
  EXPECT_LE(StrainAfter(GetParam(), true), 0.01f);
  EXPECT_GT(StrainAfter(GetParam(), false), 0.03f) << "without the family the distortion stays";
}

constexpr float kHuge = 1e6f;  // a compliance that leaves a link family without force

INSTANTIATE_TEST_SUITE_P(
    Distortions, LinkFamilies,
    ::testing::Values(
        DistortionCase{"StretchedRowsAndColumns", [](const glm::vec3& p) { return p * 1.06f; }, 0, 1,
                       [](clothsim::ClothMaterial& rM) { rM.stretchCompliance = kHuge; rM.shearCompliance = kHuge;
                                                         rM.bendCompliance = kHuge; }},
        DistortionCase{"ShearedCells", [](const glm::vec3& p) { return glm::vec3(p.x + 0.3f * p.z, p.y, p.z); }, 1, 1,
                       [](clothsim::ClothMaterial& rM) { rM.shearCompliance = kHuge; rM.bendCompliance = kHuge; }},
        DistortionCase{"FoldedAcrossEveryRow",
                       [](const glm::vec3& p) {
                         // Rows zigzag up and down with their edges at rest length: each row pair
                         // folds, so particles two rows apart come closer than two cells.
                         const int row = static_cast<int>(std::lround(p.z / kCell));
                         const float rise = 0.3f * kCell;
                         const float run = std::sqrt(kCell * kCell - rise * rise);
                         return glm::vec3(p.x, (row % 2) * rise, static_cast<float>(row) * run);
                       },
                       2, 0, [](clothsim::ClothMaterial& rM) { rM.bendCompliance = kHuge; }}),
    [](const ::testing::TestParamInfo<DistortionCase>& rInfo) { return rInfo.param.label; });

}  // namespace
}  // namespace clothsimtest
