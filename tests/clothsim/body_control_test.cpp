// What the game's cloth components rely on: a body reset to its rest shape replays its first run bit
// for bit; a disabled body or solver freezes; pins hold; placed positions read back; the drawn shape
// is lifted by its stack level and given in the body's own space; a sheet's own obstacle does not
// lift it; removing an obstacle lets cloth fall; dead ids stay dead.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "cloth_scene.h"

namespace clothsimtest {
namespace {

using clothsim::BodyId;
using clothsim::ObstacleId;

// Scenes are built from flat sheets laid over earlier ones, stepped a fixed number of times, and
// then read back through world positions, velocities or a hash of the whole state. Exact
// comparisons are used where the solver must restore or keep the very same values, and small
// tolerances where the test repeats the arithmetic itself or waits for cloth to settle. Earlier
// sheets count as obstacles and not as bodies, and a sheet's stack level is known only once it has
// been stepped.
TEST(ResetToRest, PutsTheSheetBackAtItsRestShapeAtRest) {
  ClothScene scene;
  scene.SpreadEarlierSheet(SheetPlacement({0.0f, 0.02f, 0.0f}));
  const glm::mat4 placement = SheetPlacement({0.3f, 0.06f, 0.4f}, 4.0f);
  const BodyId sheet = scene.AddSheet(placement);
  // Particle 7 lies in the first row, which holds particles 0 to 20; it is pinned so that the
  // reset has a pin to clear.
  ASSERT_TRUE(scene.Solver().SetPinned(sheet, 7, true).IsOk());
  scene.Run(kSettleSteps);
  ASSERT_TRUE(scene.Solver().ResetToRest(sheet).IsOk());
  const std::vector<glm::vec3> rest = RestWorld(placement);
  const std::vector<glm::vec3> world = scene.World(sheet);
  // Compared without a tolerance: the reset must give the same floats as transforming the rest
  // shape afresh, with nothing left of the settled pose.
  for (size_t i = 0; i < rest.size(); ++i) ASSERT_EQ(world[i], rest[i]) << "particle " << i;
  EXPECT_EQ(MaxLength(scene.Velocities(sheet)), 0.0f);
  // The pin is gone: the pinned particle falls with the rest.
  scene.Run(1);
  EXPECT_LT(scene.World(sheet)[7].y, rest[7].y);
}

// Anything the reset left over from the first run and the solver still reads, such as a speed or a
// contact, would change the second run and so its hash. The earlier sheet stays registered
// throughout, so both runs meet the same ground.
TEST(ResetToRest, ReplaysTheFirstRunBitForBit) {
  ClothScene scene;
  scene.SpreadEarlierSheet(SheetPlacement({0.0f, 0.02f, 0.0f}));
  const BodyId sheet = scene.AddSheet(SheetPlacement({0.3f, 0.06f, 0.4f}, 4.0f));
  scene.Run(kSettleSteps);
  const uint64_t first = scene.Solver().StateHash();
  ASSERT_TRUE(scene.Solver().ResetToRest(sheet).IsOk());
  scene.Run(kSettleSteps);
  // The solver has taken twice as many steps by now, so this holds only if the hash leaves out any
  // running count of steps.
  EXPECT_EQ(scene.Solver().StateHash(), first);
}

// The two sheets stand 2 units apart, and the second one shows that the solver kept stepping while
// the first was frozen.
TEST(BodyEnabled, ADisabledBodyKeepsItsPlaceAndSpeedWhileOthersMove) {
  ClothScene scene;
  const BodyId frozen = scene.AddSheet(SheetPlacement({0.0f, 0.5f, 0.0f}));
  const BodyId falling = scene.AddSheet(SheetPlacement({2.0f, 0.5f, 0.0f}));
  // Gives the sheet some speed before it is frozen; frozen at rest, it could not show that its
  // speed is kept.
  scene.Run(3);
  ASSERT_TRUE(scene.Solver().SetBodyEnabled(frozen, false).IsOk());
  EXPECT_FALSE(scene.Solver().IsBodyEnabled(frozen));
  const std::vector<glm::vec3> place = scene.World(frozen);
  const std::vector<glm::vec3> speed = scene.Velocities(frozen);
  const float fallingBefore = scene.World(falling)[0].y;
  scene.Run(5);
  EXPECT_EQ(scene.World(frozen), place);
  EXPECT_EQ(scene.Velocities(frozen), speed);
  EXPECT_LT(scene.World(falling)[0].y, fallingBefore);
  // Enabled again, it carries on from where it stood, at the speed it had.
  ASSERT_TRUE(scene.Solver().SetBodyEnabled(frozen, true).IsOk());
  scene.Run(1);
  // Tells a kept speed from a fresh start. After three steps the speed is about 3 g dt, so half a
  // step at that speed is 1.5 g dt², while a sheet released from rest would fall no more than
  // about g dt² in one step. One that kept its speed falls about 4 g dt² and passes.
  EXPECT_LT(scene.World(frozen)[0].y, place[0].y + speed[0].y * kStep * 0.5f);
}

TEST(BodyEnabled, ABodyCreatedDisabledWaitsToBeEnabled) {
  ClothScene scene;
  clothsim::BodyDesc desc;
  const std::vector<glm::vec3> rest = clothsim::MakeFlatGrid(kRows, kColumns, kCell);
  desc.rows = kRows;
  desc.columns = kColumns;
  desc.restPositions = rest;
  desc.localToWorld = SheetPlacement({0.0f, 0.5f, 0.0f});
  // The only difference from an ordinary sheet: the body exists and counts as created, but steps
  // pass it by until it is enabled.
  desc.enabled = false;
  const clothsim::Result<BodyId> body = scene.Solver().CreateBody(desc);
  ASSERT_TRUE(body.IsOk()) << body.Message();
  const uint64_t before = scene.Solver().StateHash();
  scene.Run(5);
  EXPECT_EQ(scene.Solver().StateHash(), before);
}

// Particles are stored row by row, so the indices 0 to kColumns - 1 are the whole first row. The
// last particle belongs to the opposite edge, which has to end more than 1 unit below the pinned
// height of 2.
TEST(Pins, APinnedRowHoldsWhileTheSheetHangsFromIt) {
  ClothScene scene;
  const glm::mat4 placement = SheetPlacement({0.0f, 2.0f, 0.0f});
  const BodyId sheet = scene.AddSheet(placement);
  for (int c = 0; c < kColumns; ++c) ASSERT_TRUE(scene.Solver().SetPinned(sheet, c, true).IsOk());
  scene.Run(150);
  const std::vector<glm::vec3> rest = RestWorld(placement);
  const std::vector<glm::vec3> world = scene.World(sheet);
  // Exact equality, as a pinned particle must not give way at all under the weight of the sheet.
  for (int c = 0; c < kColumns; ++c) EXPECT_EQ(world[static_cast<size_t>(c)], rest[static_cast<size_t>(c)]);
  // The free end has swung down below the pinned row.
  EXPECT_LT(world.back().y, 2.0f - 1.0f);
}

TEST(SetPositions, PlacesEveryParticleAtRestInTheBodysOwnSpace) {
  ClothScene scene;
  // Turned as well as moved, so positions mistaken for world space would land visibly elsewhere.
  const glm::mat4 placement = glm::rotate(glm::translate(glm::mat4(1.0f), {0.5f, 0.3f, -0.2f}),
                                          glm::radians(30.0f), glm::vec3(0, 1, 0));
  const BodyId sheet = scene.AddSheet(placement);
  // Lets the sheet gain speed first, so the zero velocity checked at the end is the work of
  // SetPositions.
  scene.Run(2);
  // A half-rolled sheet: the local shape the roll shows just before the simulation takes over.
  std::vector<glm::vec3> shape = clothsim::MakeFlatGrid(kRows, kColumns, kCell);
  for (glm::vec3& p : shape) p.y = 0.05f * std::sin(p.z * 4.0f);
  ASSERT_TRUE(scene.Solver().SetPositions(sheet, shape).IsOk());
  const std::vector<glm::vec3> world = scene.World(sheet);
  for (size_t i = 0; i < shape.size(); ++i) {
    // The same transform worked out in the test; its rounding may differ from the solver's, hence
    // a tolerance and not equality.
    const glm::vec3 expected(placement * glm::vec4(shape[i], 1.0f));
    ASSERT_LT(glm::distance(world[i], expected), 1e-6f) << "particle " << i;
  }
  EXPECT_EQ(MaxLength(scene.Velocities(sheet)), 0.0f);
}

// The lift is the stack level times renderOffset: two earlier sheets give level 2, and 2 x 0.001 =
// 0.002. It belongs to the drawn shape alone, so the simulated positions are compared with the
// drawn ones less that amount.
TEST(RenderPositions, AreTheSimulatedSheetLiftedByItsStackLevelInItsOwnSpace) {
  clothsim::SolverSettings settings;
  settings.renderOffset = 0.001f;
  ClothScene scene(settings);
  scene.SpreadEarlierSheet(SheetPlacement({0.0f, 0.02f, 0.0f}));
  scene.SpreadEarlierSheet(SheetPlacement({0.1f, 0.03f, 0.1f}));
  const glm::mat4 placement = glm::rotate(glm::translate(glm::mat4(1.0f), {0.2f, 0.06f, 0.2f}),
                                          glm::radians(15.0f), glm::vec3(0, 1, 0));
  const BodyId sheet = scene.AddSheet(placement);
  EXPECT_EQ(scene.Solver().StackLevel(sheet), 0) << "nothing known under it before its first step";
  scene.Run(kSettleSteps);
  EXPECT_EQ(scene.Solver().StackLevel(sheet), 2);
  EXPECT_FLOAT_EQ(scene.Solver().RenderLift(sheet), 0.002f);
  std::vector<glm::vec3> drawn(static_cast<size_t>(kRows * kColumns));
  ASSERT_TRUE(scene.Solver().ReadRenderPositions(sheet, drawn).IsOk());
  const std::vector<glm::vec3> world = scene.World(sheet);
  for (size_t i = 0; i < drawn.size(); ++i) {
    // The drawn positions come in the body's own space, so they go through its placement before
    // they can be compared with world positions.
    const glm::vec3 back(placement * glm::vec4(drawn[i], 1.0f));
    ASSERT_LT(glm::distance(back, world[i] + glm::vec3(0.0f, 0.002f, 0.0f)), 1e-5f) << "particle " << i;
  }
}

// The obstacle is a copy of the sheet where it lies. If the solver did not leave it out for its
// own source, the sheet would be pushed up off itself, by far more than the 0.0001 allowed here.
TEST(Obstacles, ASheetIsNotLiftedByTheObstacleMadeFromItself) {
  ClothScene scene;
  const BodyId sheet = scene.AddSheet(SheetPlacement({0.0f, 0.02f, 0.0f}));
  scene.Run(kSettleSteps);
  ASSERT_TRUE(scene.Solver().RegisterBodyAsObstacle(sheet).IsOk());
  const std::vector<glm::vec3> settled = scene.World(sheet);
  scene.Run(kSettleSteps);
  const std::vector<glm::vec3> later = scene.World(sheet);
  for (size_t i = 0; i < settled.size(); ++i) ASSERT_LT(std::fabs(later[i].y - settled[i].y), 1e-4f) << i;
  // Another sheet in the same place is lifted onto it.
  const BodyId other = scene.AddSheet(SheetPlacement({0.0f, 0.0f, 0.0f}));
  scene.Run(kSettleSteps);
  // 31 x 21 = 651 particles, so this is index 325: row 15, column 10, the exact centre of the
  // sheet.
  const size_t middle = static_cast<size_t>(kRows * kColumns / 2);
  // Only half a thickness is asked for, to leave a margin; a sheet lying on another settles about
  // a whole thickness above it.
  EXPECT_GT(scene.World(other)[middle].y, settled[middle].y + 0.5f * clothsim::SolverSettings{}.thickness);
}

TEST(Obstacles, ASheetUnderEarlierSheetsRisesOntoThemWithoutPopping) {
  ClothScene scene;
  scene.SpreadEarlierSheet(SheetPlacement({0.0f, 0.02f, 0.0f}));
  scene.SpreadEarlierSheet(SheetPlacement({0.05f, 0.03f, 0.05f}));
  // The new sheet's rest shape lies flat on the surface, under both.
  const BodyId sheet = scene.AddSheet(SheetPlacement({0.2f, 0.0f, 0.2f}));
  // The highest speed after any step, not just the last one: a sheet that popped up and then
  // settled would look calm at the end.
  float fastest = 0.0f;
  for (int step = 0; step < kSettleSteps; ++step) {
    scene.Run(1);
    fastest = std::max(fastest, MaxLength(scene.Velocities(sheet)));
  }
  const clothsim::Clearance clearance = clothsim::MeasureClearance(scene.World(sheet), scene.Support());
  EXPECT_EQ(clearance.below, 0);
  // Half a thickness is 0.0025, the distance a sheet keeps from the surface it lies on, less a
  // tolerance of 0.0001.
  EXPECT_GE(clearance.min, 0.5f * clothsim::SolverSettings{}.thickness - 1e-4f);
  EXPECT_LT(fastest, 0.2f) << "the lift adds no speed: the sheet surfaces, it does not jump";
}

// With a thickness of 0.005 the earlier sheet lies at 0.0025 and the new one a full thickness
// above it, at 0.0075. Once the obstacle is gone, the sheet must come down to 0.0025, and its
// stack level back to 0.
TEST(Obstacles, RemovingOneLetsTheClothOnItFallToTheSurface) {
  ClothScene scene;
  scene.SpreadEarlierSheet(SheetPlacement({0.0f, 0.02f, 0.0f}));
  const BodyId sheet = scene.AddSheet(SheetPlacement({0.0f, 0.03f, 0.0f}));
  scene.Run(kSettleSteps);
  const float thickness = clothsim::SolverSettings{}.thickness;
  const size_t middle = static_cast<size_t>(kRows * kColumns / 2);
  EXPECT_NEAR(scene.World(sheet)[middle].y, 1.5f * thickness, 1e-4f);
  ASSERT_EQ(scene.Solver().ObstacleCount(), 1);
  ASSERT_TRUE(scene.Solver().UnregisterObstacle(scene.Obstacles().front()));
  scene.Run(kSettleSteps);
  EXPECT_NEAR(scene.World(sheet)[middle].y, 0.5f * thickness, 1e-4f);
  EXPECT_EQ(scene.Solver().StackLevel(sheet), 0);
}

// An id holds more than its slot: the new body takes the same slot, yet its id differs, so an old
// id kept by a caller cannot reach the newcomer.
TEST(Ids, ADestroyedBodyStaysDeadWhenItsSlotIsReused) {
  ClothScene scene;
  const BodyId first = scene.AddSheet(SheetPlacement({0.0f, 0.1f, 0.0f}));
  ASSERT_TRUE(scene.Solver().DestroyBody(first));
  EXPECT_FALSE(scene.Solver().IsAlive(first));
  // Destroying twice answers false and must not lower the count, which the last line checks.
  EXPECT_FALSE(scene.Solver().DestroyBody(first));
  const BodyId second = scene.AddSheet(SheetPlacement({0.0f, 0.1f, 0.0f}));
  EXPECT_EQ(second.slot, first.slot);
  EXPECT_NE(second, first);
  EXPECT_FALSE(scene.Solver().IsAlive(first));
  EXPECT_FALSE(scene.Solver().ResetToRest(first).IsOk());
  EXPECT_EQ(scene.Solver().ParticleCount(first), 0);
  EXPECT_EQ(scene.Solver().BodyCount(), 1);
}

// The same rule for obstacle ids. The sheet stays alive and is registered a second time, so the
// only change between the two ids is the removal in between.
TEST(Ids, AnUnregisteredObstacleStaysDeadWhenItsSlotIsReused) {
  ClothScene scene;
  const BodyId sheet = scene.AddSheet(SheetPlacement({0.0f, 0.02f, 0.0f}));
  const clothsim::Result<ObstacleId> first = scene.Solver().RegisterBodyAsObstacle(sheet);
  ASSERT_TRUE(first.IsOk());
  ASSERT_TRUE(scene.Solver().UnregisterObstacle(first.Value()));
  EXPECT_FALSE(scene.Solver().UnregisterObstacle(first.Value()));
  const clothsim::Result<ObstacleId> second = scene.Solver().RegisterBodyAsObstacle(sheet);
  ASSERT_TRUE(second.IsOk());
  EXPECT_EQ(second.Value().slot, first.Value().slot);
  EXPECT_FALSE(scene.Solver().IsAlive(first.Value()));
  EXPECT_TRUE(scene.Solver().IsAlive(second.Value()));
}


// The transform sets where the rest shape lies and does not carry the cloth along: the particles
// stay put until a reset moves them.
TEST(SetTransform, MovesTheRestShapeTheNextResetGoesBackTo) {
  ClothScene scene;
  const BodyId sheet = scene.AddSheet(SheetPlacement({0.0f, 0.1f, 0.0f}));
  scene.Run(3);
  const std::vector<glm::vec3> before = scene.World(sheet);
  const glm::mat4 moved = glm::rotate(glm::translate(glm::mat4(1.0f), {1.0f, 0.2f, -0.5f}), glm::radians(90.0f),
                                      glm::vec3(0, 1, 0));
  ASSERT_TRUE(scene.Solver().SetTransform(sheet, moved).IsOk());
  // Exact, since the call should not touch the current positions even by rounding.
  EXPECT_EQ(scene.World(sheet), before) << "the current state stays";
  ASSERT_TRUE(scene.Solver().ResetToRest(sheet).IsOk());
  const std::vector<glm::vec3> rest = RestWorld(moved);
  const std::vector<glm::vec3> world = scene.World(sheet);
  for (size_t i = 0; i < rest.size(); ++i) ASSERT_LT(glm::distance(world[i], rest[i]), 1e-6f) << "particle " << i;
}

TEST(Settings, AThickerClothRestsHigherOnTheSheetsUnderIt) {
  ClothScene scene;
  scene.SpreadEarlierSheet(SheetPlacement({0.0f, 0.02f, 0.0f}));
  const BodyId sheet = scene.AddSheet(SheetPlacement({0.0f, 0.03f, 0.0f}));
  scene.Run(kSettleSteps);
  const size_t middle = static_cast<size_t>(kRows * kColumns / 2);
  const float thin = scene.World(sheet)[middle].y;
  // Starts from the settings in use, so the thickness is the only thing that changes.
  clothsim::SolverSettings thicker = scene.Solver().Settings();
  // Twice the default of 0.005, and still below the grid spacing, without which SetSettings would
  // refuse it. The sheet rises from 0.0075 to 0.0025 + 0.01 = 0.0125, a gain of 0.005.
  thicker.thickness = 0.01f;
  ASSERT_TRUE(scene.Solver().SetSettings(thicker).IsOk());
  scene.Run(kSettleSteps);
  // The obstacle sheet was laid down under the old thickness (its particles 2.5 mm up); the cloth on
  // it now keeps the new, whole thickness from it.
  EXPECT_NEAR(scene.World(sheet)[middle].y - thin, 0.005f, 1e-4f);
}

}  // namespace
}  // namespace clothsimtest
