// The solver's invariants over the scenes a level produces: a sheet dropped onto the bare surface,
// onto one sheet spread before it, onto a stack of five, and with the solver switched off. In each,
// no particle ends below what lies under it, the grid edges stretch at most 1 %, the sheet comes to
// rest within the game's 0.3 s and stays at rest, and two runs of the same scene give the same bits.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include <glm/vec3.hpp>

#include "cloth_scene.h"

namespace clothsimtest {
namespace {

using clothsim::MaxEdgeStrain;
using clothsim::MaxSpeed;
using clothsim::MeasureClearance;

struct SceneCase {
  const char* label;
  int earlierSheets;  // spread and settled before the sheet under test, each offset from the last
  bool solverOn;
  glm::vec3 offset;   // where the sheet under test starts
  float tilt;         // degrees about x: one end of the sheet starts higher
};

void PrintTo(const SceneCase& rCase, std::ostream* rOut) { *rOut << rCase.label; }

const SceneCase kScenes[] = {
    {"OntoTheSurface", 0, true, {0.1f, 0.05f, 0.1f}, 6.0f},
    {"OntoOneSheet", 1, true, {0.3f, 0.06f, 0.45f}, 4.0f},
    {"OntoAStackOfFive", 5, true, {0.25f, 0.09f, 0.3f}, 3.0f},
    {"SolverOff", 2, false, {0.3f, 0.06f, 0.45f}, 4.0f},
};

// The earlier sheets of a scene: a staircase, each shifted along x and z from the one before and
// dropped from a little above the top of the pile.
void SpreadEarlierSheets(ClothScene& rScene, int rCount) {
  for (int k = 0; k < rCount; ++k) {
    rScene.SpreadEarlierSheet(SheetPlacement({0.08f * static_cast<float>(k), 0.02f + 0.008f * static_cast<float>(k),
                                              0.1f * static_cast<float>(k)}));
  }
}

struct Outcome {
  float strain = 0.0f;
  float speed = 0.0f;
  clothsim::Clearance clearance;
  int lowestBelowDuringFall = 0;
  uint64_t hash = 0;
};

// Sets the scene up, runs rSteps steps, and measures the sheet under test. rEvery > 0 also checks
// the clearance every rEvery steps on the way.
Outcome RunScene(const SceneCase& rCase, int rSteps, int rEvery = 0) {
  ClothScene scene;
  SpreadEarlierSheets(scene, rCase.earlierSheets);
  const glm::mat4 placement = SheetPlacement(rCase.offset, rCase.tilt);
  const clothsim::BodyId sheet = scene.AddSheet(placement);
  scene.Solver().SetEnabled(rCase.solverOn);
  Outcome outcome;
  std::vector<glm::vec3> beforeLast;
  for (int step = 1; step <= rSteps; ++step) {
    if (step == rSteps) beforeLast = scene.World(sheet);
    scene.Run(1);
    if (rEvery > 0 && step % rEvery == 0) {
      outcome.lowestBelowDuringFall =
          std::max(outcome.lowestBelowDuringFall, MeasureClearance(scene.World(sheet), scene.Support()).below);
    }
  }
  const std::vector<glm::vec3> world = scene.World(sheet);
  outcome.strain = MaxEdgeStrain(world, RestWorld(placement), kRows, kColumns);
  // How far the sheet moved over the last step: what a player would see of it.
  outcome.speed = MaxSpeed(beforeLast, world, kStep);
  outcome.clearance = MeasureClearance(world, scene.Support());
  outcome.hash = scene.Solver().StateHash();
  return outcome;
}

class SettleInvariants : public ::testing::TestWithParam<SceneCase> {};

TEST_P(SettleInvariants, TheSheetLiesOnItsSupportUnstretchedAndStillAfterTheGamesSettleTime) {
  const SceneCase& scene = GetParam();
  const float thickness = clothsim::SolverSettings{}.thickness;
  const Outcome settled = RunScene(scene, kSettleSteps, 3);
  EXPECT_EQ(settled.lowestBelowDuringFall, 0) << "particles sank into their support while the sheet fell";
  EXPECT_EQ(settled.clearance.below, 0);
  if (scene.solverOn) {
    // Resting on what is under it: at least half a thickness over it everywhere, and on average no
    // more than a whole thickness plus the layers' render offsets over it (lying on it, not hovering).
    EXPECT_GE(settled.clearance.min, 0.5f * thickness - 1e-4f);
    EXPECT_LE(settled.clearance.mean, 1.5f * thickness);
  }
  EXPECT_LE(settled.strain, 0.01f);
  EXPECT_LE(settled.speed, 0.005f) << "metres per second";
}

TEST_P(SettleInvariants, TheSheetStaysAtRestLongAfterSettling) {
  const SceneCase& scene = GetParam();
  const float thickness = clothsim::SolverSettings{}.thickness;
  const Outcome later = RunScene(scene, 4 * kSettleSteps);
  EXPECT_EQ(later.clearance.below, 0);
  if (scene.solverOn) {
    EXPECT_GE(later.clearance.min, 0.5f * thickness - 1e-4f);
  }
  EXPECT_LE(later.strain, 0.01f);
  // No buzzing at the edges of the sheets underneath, no creeping.
  EXPECT_LE(later.speed, 0.001f) << "metres per second";
}

TEST_P(SettleInvariants, TwoRunsOfTheSceneGiveTheSameBits) {
  const Outcome first = RunScene(GetParam(), kSettleSteps);
  const Outcome second = RunScene(GetParam(), kSettleSteps);
  EXPECT_EQ(first.hash, second.hash);
}

INSTANTIATE_TEST_SUITE_P(Scenes, SettleInvariants, ::testing::ValuesIn(kScenes),
                         [](const ::testing::TestParamInfo<SceneCase>& rInfo) { return rInfo.param.label; });

TEST(SettleHash, TellsDifferentScenesApart) {
  const uint64_t surface = RunScene(kScenes[0], kSettleSteps).hash;
  const uint64_t oneSheet = RunScene(kScenes[1], kSettleSteps).hash;
  EXPECT_NE(surface, oneSheet);
  SceneCase nudged = kScenes[0];
  nudged.offset.x += 1e-4f;
  EXPECT_NE(RunScene(nudged, kSettleSteps).hash, surface);
}

TEST(SolverOff, LeavesEverySheetExactlyWhereItWas) {
  ClothScene scene;
  const clothsim::BodyId sheet = scene.AddSheet(SheetPlacement({0.0f, 0.3f, 0.0f}));
  const uint64_t before = scene.Solver().StateHash();
  scene.Solver().SetEnabled(false);
  scene.Run(kSettleSteps);
  EXPECT_EQ(scene.Solver().StateHash(), before);
  scene.Solver().SetEnabled(true);
  scene.Run(1);
  EXPECT_NE(scene.Solver().StateHash(), before) << "switched back on, the sheet falls again";
  EXPECT_LT(scene.World(sheet)[0].y, 0.3f);
}

}  // namespace
}  // namespace clothsimtest
