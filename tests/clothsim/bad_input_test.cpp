// Bad input to the solver is refused with one line naming the call and the reason, and changes
// nothing: no body or obstacle appears, no particle moves, no setting changes. Tables of the cases
// a level's data or a caller's mistake can produce.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "cloth_scene.h"

namespace clothsimtest {
namespace {

using clothsim::BodyDesc;
using clothsim::BodyId;
using clothsim::ObstacleDesc;
using clothsim::Solver;
using clothsim::Status;

// Three tables of bad cases each run against a freshly built scene holding one live sheet and one
// obstacle. A case either spoils a valid description just before the call or makes one wrong call
// itself, and ExpectRefusal then checks the returned message. Most checks for side effects compare
// a hash of the solver's state from before the call with one from after it; where damage might
// show only in later steps, the scene is stepped on beside an untouched twin. That comparison
// needs the solver to be deterministic, so two scenes built and stepped alike must hash alike.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Infinity needs its own cases beside NaN: it compares as an ordinary very large number, while
// every ordered comparison with NaN is false, so a range check can catch one and let the other
// through.
constexpr float kInf = std::numeric_limits<float>::infinity();

// The message must open with the call's name, while the reason may stand anywhere in it. Searching
// backwards from position 0 can match only at position 0, so rfind(...) == 0 means "starts with".
// The ASSERT returns from this helper alone; the calling test goes on to its own checks.
void ExpectRefusal(const Status& rStatus, const std::string& rCall, const std::string& rReason) {
  ASSERT_FALSE(rStatus.IsOk());
  EXPECT_EQ(rStatus.Message().rfind(rCall + ": ", 0), 0u) << rStatus.Message();
  EXPECT_NE(rStatus.Message().find(rReason), std::string::npos) << rStatus.Message();
  EXPECT_EQ(rStatus.Message().find('\n'), std::string::npos) << "one line";
}

// A solver with one sheet resting on one obstacle, so a refused call has state it could spoil.
struct RestingSheet {
  // Owns the solver that the id below refers to, so the id means something only while this scene
  // lives.
  ClothScene scene;
  BodyId sheet;
  // Leaves exactly one body and one obstacle, the counts the tests below expect after a refusal.
  // The three steps give the sheet a state that differs from its rest shape, and every instance
  // goes through the same steps, so two of them can serve as twins.
  RestingSheet() {
    scene.SpreadEarlierSheet(SheetPlacement({0.0f, 0.02f, 0.0f}));
    sheet = scene.AddSheet(SheetPlacement({0.2f, 0.05f, 0.2f}));
    scene.Run(3);
  }
};

// --- CreateBody ---

struct BodyCase {
  const char* label;
  // Gets the description and the positions separately, because the positions are put into the
  // description only after this has run. A case can therefore resize or replace them freely.
  std::function<void(BodyDesc&, std::vector<glm::vec3>&)> spoil;
  // A fragment of the expected message, not the whole of it.
  const char* reason;
};

// GoogleTest finds this overload through the namespace of BodyCase and prints the label for a
// failing case; without it the parameter would appear as raw bytes.
void PrintTo(const BodyCase& rCase, std::ostream* rOut) { *rOut << rCase.label; }

class BadBody : public ::testing::TestWithParam<BodyCase> {};

// Starts from a description that would be accepted, a 31 x 21 grid with its 651 positions, and
// lets the case break it, so the refusal can be traced to that one change.
TEST_P(BadBody, IsRefusedAndLeavesTheSolverAsItWas) {
  RestingSheet setup;
  Solver& solver = setup.scene.Solver();
  // Taken after the set-up steps and before the call, so any difference at the end comes from the
  // call alone.
  const uint64_t before = solver.StateHash();
  std::vector<glm::vec3> rest = clothsim::MakeFlatGrid(kRows, kColumns, kCell);
  BodyDesc desc;
  desc.rows = kRows;
  desc.columns = kColumns;
  GetParam().spoil(desc, rest);
  // Must follow the spoiling: a case may shrink or replace the vector, and the description has to
  // carry the result.
  desc.restPositions = rest;
  const clothsim::Result<BodyId> body = solver.CreateBody(desc);
  ExpectRefusal(body.GetStatus(), "CreateBody", GetParam().reason);
  // A refused result can still be asked for its value, which is then the none id and not one that
  // might name a body.
  EXPECT_TRUE(body.Value().IsNone());
  EXPECT_EQ(solver.BodyCount(), 1);
  EXPECT_EQ(solver.StateHash(), before);
}

// OneRow, OneColumn and NoRows also resize the positions to fit, so only the minimum of 2 can be
// the reason. HugeGrid keeps its 651 positions, so its expected message also fixes the order of
// checks: the grid's limits come before the count of positions. RowsOfTheWrongWidth asks for 31 x
// 20 = 620 positions and gets 651. The labels become test names, so they must be unique within the
// table and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadBody,
    ::testing::Values(
        BodyCase{"OneRow", [](BodyDesc& rD, auto& rP) { rD.rows = 1; rP.resize(kColumns); }, "at least 2"},
        BodyCase{"OneColumn", [](BodyDesc& rD, auto& rP) { rD.columns = 1; rP.resize(kRows); }, "at least 2"},
        BodyCase{"NoRows", [](BodyDesc& rD, auto& rP) { rD.rows = 0; rP.clear(); }, "at least 2"},
        BodyCase{"NegativeColumns", [](BodyDesc& rD, auto&) { rD.columns = -3; }, "at least 2"},
        BodyCase{"HugeGrid", [](BodyDesc& rD, auto&) { rD.rows = 100000; }, "at most 4096 of each"},
        BodyCase{"TooManyParticles",
                 [](BodyDesc& rD, auto&) {
                   // Each side stays within the limit of 4096, but 1000 x 1000 = 1000000 is over
                   // the 262144 particles allowed, so only the check on the product can refuse
                   // this grid.
                   rD.rows = 1000;
                   rD.columns = 1000;
                 },
                 "a grid of 1000000 particles; at most 262144"},
        BodyCase{"TooFewPositions", [](BodyDesc&, auto& rP) { rP.pop_back(); },
                 "650 rest positions for a grid of 31 x 21"},
        BodyCase{"RowsOfTheWrongWidth", [](BodyDesc& rD, auto&) { rD.columns = 20; }, "rest positions for a grid of"},
        BodyCase{"NaNPosition", [](BodyDesc&, auto& rP) { rP[17].y = kNaN; }, "rest position 17 is not finite"},
        BodyCase{"InfinitePosition", [](BodyDesc&, auto& rP) { rP[3].x = kInf; }, "rest position 3 is not finite"},
        BodyCase{"FarAwayPosition", [](BodyDesc&, auto& rP) { rP[5].z = 5000.0f; }, "farther than"},
        BodyCase{"CoincidentNeighbours", [](BodyDesc&, auto& rP) { rP[1] = rP[0]; }, "coincide"},
        BodyCase{"SpacingBelowThickness",
                 [](BodyDesc&, auto& rP) { rP = clothsim::MakeFlatGrid(kRows, kColumns, 0.004f); },
                 "grid spacing 0.004 is not above the cloth thickness 0.005"},
        BodyCase{"NonFiniteTransform", [](BodyDesc& rD, auto&) { rD.localToWorld[3][1] = kNaN; }, "not finite"},
        BodyCase{"FlattenedTransform",
                 [](BodyDesc& rD, auto&) { rD.localToWorld = glm::scale(glm::mat4(1.0f), {1.0f, 0.0f, 1.0f}); },
                 "cannot be inverted"},
        BodyCase{"WeightlessParticles", [](BodyDesc& rD, auto&) { rD.material.particleMass = 0.0f; },
                 "material.particleMass"},
        BodyCase{"NegativeCompliance", [](BodyDesc& rD, auto&) { rD.material.bendCompliance = -1.0f; },
                 "material.bendCompliance"},
        BodyCase{"NaNDamping", [](BodyDesc& rD, auto&) { rD.material.damping = kNaN; }, "material.damping"},
        BodyCase{"NegativeFriction", [](BodyDesc& rD, auto&) { rD.material.kineticFriction = -0.1f; },
                 "material.kineticFriction"}),
    [](const ::testing::TestParamInfo<BodyCase>& rInfo) { return rInfo.param.label; });

// --- RegisterObstacle ---

struct ObstacleCase {
  const char* label;
  // Takes the vertices and indices apart from the description for the same reason as in BodyCase:
  // they are assigned to it after the case has edited them.
  std::function<void(ObstacleDesc&, std::vector<glm::vec3>&, std::vector<uint32_t>&)> spoil;
  const char* reason;
};

void PrintTo(const ObstacleCase& rCase, std::ostream* rOut) { *rOut << rCase.label; }

class BadObstacle : public ::testing::TestWithParam<ObstacleCase> {};

// Checks the count of obstacles and then the cloth's motion, since an obstacle left behind by a
// refused call could first show when the sheet is stepped against it.
TEST_P(BadObstacle, IsRefusedAndLeavesTheSolverAsItWas) {
  RestingSheet setup;
  Solver& solver = setup.scene.Solver();
  // A unit square in the plane y = 0, with its corners numbered around the edge.
  std::vector<glm::vec3> vertices = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
  // Two triangles sharing the diagonal 0-2, both wound so that their normals point up: for 0, 2, 1
  // the edges (1,0,1) and (1,0,0) have the cross product (0,1,0).
  std::vector<uint32_t> indices = {0, 2, 1, 0, 3, 2};
  ObstacleDesc desc;
  GetParam().spoil(desc, vertices, indices);
  desc.vertices = vertices;
  desc.indices = indices;
  const clothsim::Result<clothsim::ObstacleId> obstacle = solver.RegisterObstacle(desc);
  ExpectRefusal(obstacle.GetStatus(), "RegisterObstacle", GetParam().reason);
  EXPECT_EQ(solver.ObstacleCount(), 1);
  // The next steps run as if the call had not been made.
  RestingSheet untouched;
  // Both scenes must take the same number of steps, or their hashes would differ without any fault
  // in the call.
  setup.scene.Run(5);
  untouched.scene.Run(5);
  EXPECT_EQ(solver.StateHash(), untouched.scene.Solver().StateHash());
}

// HalfATriangle drops one of the six indices, and 5 is not a multiple of three.
// IndexPastTheVertices writes 4 where the four vertices allow 0 to 3, the smallest index that is
// out of range. FarAwayVertex is finite, so it meets the distance limit and not the finiteness
// check.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadObstacle,
    ::testing::Values(
        ObstacleCase{"NoVertices", [](ObstacleDesc&, auto& rV, auto&) { rV.clear(); }, "no vertices"},
        ObstacleCase{"NoTriangles", [](ObstacleDesc&, auto&, auto& rI) { rI.clear(); }, "0 indices"},
        ObstacleCase{"HalfATriangle", [](ObstacleDesc&, auto&, auto& rI) { rI.pop_back(); }, "5 indices"},
        ObstacleCase{"IndexPastTheVertices", [](ObstacleDesc&, auto&, auto& rI) { rI[4] = 4; },
                     "index 4 is 4, past the 4 vertices"},
        ObstacleCase{"NaNVertex", [](ObstacleDesc&, auto& rV, auto&) { rV[2].y = kNaN; }, "vertex 2 is not finite"},
        ObstacleCase{"FarAwayVertex", [](ObstacleDesc&, auto& rV, auto&) { rV[1].x = 1e6f; }, "farther than"},
        ObstacleCase{"FlattenedTransform",
                     [](ObstacleDesc& rD, auto&, auto&) { rD.localToWorld = glm::mat4(0.0f); }, "cannot be inverted"},
        ObstacleCase{"NegativeStackLevel", [](ObstacleDesc& rD, auto&, auto&) { rD.stackLevel = -1; }, "negative"},
        ObstacleCase{"DeadSourceBody", [](ObstacleDesc& rD, auto&, auto&) { rD.source = BodyId{3, 9}; }, "dead"}),
    [](const ::testing::TestParamInfo<ObstacleCase>& rInfo) { return rInfo.param.label; });

// --- calls on a live body ---

struct CallCase {
  const char* label;
  // Makes the wrong call on the live sheet and hands back its status. Results that carry a value
  // would have to be reduced to their status first.
  std::function<Status(Solver&, BodyId)> call;
  // The call's name as the message must give it; it is kept per case because this table spans
  // several solver methods.
  const char* name;
  const char* reason;
};

void PrintTo(const CallCase& rCase, std::ostream* rOut) { *rOut << rCase.label; }

class BadCall : public ::testing::TestWithParam<CallCase> {};

// The id passed in is alive, so a refusal here comes from the other arguments. The hash covers the
// simulated state, and the settings are compared separately for the SetSettings cases.
TEST_P(BadCall, IsRefusedAndChangesNothing) {
  RestingSheet setup;
  Solver& solver = setup.scene.Solver();
  const uint64_t before = solver.StateHash();
  // A copy, not a reference, so it keeps the old values even if the call were to change the
  // solver's own.
  const clothsim::SolverSettings settings = solver.Settings();
  ExpectRefusal(GetParam().call(solver, setup.sheet), GetParam().name, GetParam().reason);
  EXPECT_EQ(solver.StateHash(), before);
  EXPECT_EQ(solver.Settings().thickness, settings.thickness);
  EXPECT_EQ(solver.Settings().substeps, settings.substeps);
  EXPECT_EQ(solver.BodyCount(), 1);
}

// A flat sheet in local space with the 651 positions a test body expects, so a case that changes
// one thing in it has one fault.
std::vector<glm::vec3> Sheet(float rCell = kCell) { return clothsim::MakeFlatGrid(kRows, kColumns, rCell); }

// The step cases lie on both sides of the range (0, 0.25]: zero is the excluded lower end, and 1
// is past the upper one. Pin 651 is the first index beyond the last particle, 650.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadCall,
    ::testing::Values(
        CallCase{"StepOfZero", [](Solver& rS, BodyId) { return rS.Step(0.0f); }, "Step", "must lie in (0, 0.25]"},
        CallCase{"NegativeStep", [](Solver& rS, BodyId) { return rS.Step(-0.02f); }, "Step", "dt -0.02"},
        CallCase{"NaNStep", [](Solver& rS, BodyId) { return rS.Step(kNaN); }, "Step", "must lie in"},
        CallCase{"StallLongStep", [](Solver& rS, BodyId) { return rS.Step(1.0f); }, "Step", "dt 1 must lie in"},
        CallCase{"TooFewPositions",
                 [](Solver& rS, BodyId rB) {
                   // Starts at the right 651 positions; dropping the last leaves 650, one short.
                   std::vector<glm::vec3> shape = Sheet();
                   shape.pop_back();
                   return rS.SetPositions(rB, shape);
                 },
                 "SetPositions", "650 positions for a body of 651 particles"},
        CallCase{"NaNPosition",
                 [](Solver& rS, BodyId rB) {
                   std::vector<glm::vec3> shape = Sheet();
                   // The bad value sits late in the list on purpose: a call that stored positions
                   // while still checking them would already have moved particles 0 to 599, and
                   // the hash would show it.
                   shape[600].x = kNaN;
                   return rS.SetPositions(rB, shape);
                 },
                 "SetPositions", "position 600 is not finite"},
        CallCase{"PinOutsideTheSheet", [](Solver& rS, BodyId rB) { return rS.SetPinned(rB, 651, true); }, "SetPinned",
                 "particle 651 outside 0..650"},
        CallCase{"NegativePin", [](Solver& rS, BodyId rB) { return rS.SetPinned(rB, -1, true); }, "SetPinned",
                 "outside"},
        CallCase{"ReadIntoTheWrongSize",
                 [](Solver& rS, BodyId rB) {
                   // Reading needs room for exactly the body's particles; ten is too few for 651.
                   std::vector<glm::vec3> out(10);
                   return rS.ReadWorldPositions(rB, out);
                 },
                 "ReadWorldPositions", "room for 10 positions; the body has 651"},
        CallCase{"ShrinkBelowTheThickness",
                 [](Solver& rS, BodyId rB) {
                   // This matrix can be inverted, so the refusal comes from the spacing: at a
                   // twentieth of its size the grid's spacing is no longer above the cloth's
                   // thickness.
                   return rS.SetTransform(rB, glm::scale(glm::mat4(1.0f), glm::vec3(0.05f)));
                 },
                 "SetTransform", "would not be above the cloth thickness"},
        CallCase{"SingularTransform", [](Solver& rS, BodyId rB) { return rS.SetTransform(rB, glm::mat4(0.0f)); },
                 "SetTransform", "cannot be inverted"},
        CallCase{"NoSubsteps",
                 [](Solver& rS, BodyId) {
                   // The other fields keep their defaults, so the changed one is the only possible
                   // reason; the SetSettings cases below work the same way.
                   clothsim::SolverSettings s;
                   s.substeps = 0;
                   return rS.SetSettings(s);
                 },
                 "SetSettings", "substeps is 0; it must lie in 1..64"},
        CallCase{"NaNThickness",
                 [](Solver& rS, BodyId) {
                   clothsim::SolverSettings s;
                   s.thickness = kNaN;
                   return rS.SetSettings(s);
                 },
                 "SetSettings", "thickness is nan"},
        CallCase{"ThicknessOfTheSpacing",
                 [](Solver& rS, BodyId) {
                   clothsim::SolverSettings s;
                   // The exact boundary: a thickness equal to the spacing of the live sheet is
                   // refused, so it must be strictly less. The check thus depends on the bodies
                   // present, not on the settings alone.
                   s.thickness = kCell;
                   return rS.SetSettings(s);
                 },
                 "SetSettings", "is not below the grid spacing"},
        CallCase{"InfiniteGravity",
                 [](Solver& rS, BodyId) {
                   clothsim::SolverSettings s;
                   // One component is enough; the other two stay finite.
                   s.gravity.y = -kInf;
                   return rS.SetSettings(s);
                 },
                 "SetSettings", "gravity"},
        CallCase{"NoLiftOut",
                 [](Solver& rS, BodyId) {
                   clothsim::SolverSettings s;
                   // Zero itself is refused here, not just negative values.
                   s.maxDepenetrationSpeed = 0.0f;
                   return rS.SetSettings(s);
                 },
                 "SetSettings", "maxDepenetrationSpeed"},
        CallCase{"NegativeRenderOffset",
                 [](Solver& rS, BodyId) {
                   clothsim::SolverSettings s;
                   s.renderOffset = -0.001f;
                   return rS.SetSettings(s);
                 },
                 "SetSettings", "renderOffset"}),
    [](const ::testing::TestParamInfo<CallCase>& rInfo) { return rInfo.param.label; });

// --- dead ids ---

TEST(DeadBody, EveryCallNamesItAndChangesNothing) {
  // The live sheet stays beside the dead one, so a call that ignored the dead id and hit another
  // body would change the hash.
  RestingSheet setup;
  Solver& solver = setup.scene.Solver();
  const BodyId dead = setup.scene.AddSheet(SheetPlacement({3.0f, 0.1f, 0.0f}));
  ASSERT_TRUE(solver.DestroyBody(dead));
  // Taken after the destruction, which may itself change the hash.
  const uint64_t before = solver.StateHash();
  // Sized for a full sheet, like the shape below, so the dead id is the only thing wrong with the
  // calls.
  std::vector<glm::vec3> out(static_cast<size_t>(kRows * kColumns));
  const std::vector<glm::vec3> shape = Sheet();
  // The calls run here, in the order written, while the array is being filled. The hash check
  // after the loop therefore covers them together and does not tell which one changed something.
  const struct {
    const char* name;
    Status status;
  } calls[] = {
      {"SetBodyEnabled", solver.SetBodyEnabled(dead, false)},
      {"ResetToRest", solver.ResetToRest(dead)},
      {"SetTransform", solver.SetTransform(dead, glm::mat4(1.0f))},
      {"SetPositions", solver.SetPositions(dead, shape)},
      {"SetPinned", solver.SetPinned(dead, 0, true)},
      {"ReadWorldPositions", solver.ReadWorldPositions(dead, out)},
      {"ReadRenderPositions", solver.ReadRenderPositions(dead, out)},
      {"ReadVelocities", solver.ReadVelocities(dead, out)},
      {"RegisterBodyAsObstacle", solver.RegisterBodyAsObstacle(dead).GetStatus()},
  };
  for (const auto& call : calls) ExpectRefusal(call.status, call.name, "no such body");
  EXPECT_EQ(solver.StateHash(), before);
  EXPECT_EQ(solver.ObstacleCount(), 1);
  // These queries have no status to return, so for a dead id they answer false or 0.
  EXPECT_FALSE(solver.IsBodyEnabled(dead));
  EXPECT_EQ(solver.Rows(dead), 0);
  EXPECT_EQ(solver.StackLevel(dead), 0);
}

// A refused shrink could leave shortened rest lengths behind without moving a particle at once.
// Stepping both scenes to rest brings that out: the cloth would draw together and its hash would
// part from the twin's.
TEST(RefusedTransform, KeepsTheRestLengthsItHad) {
  RestingSheet shrunk;
  RestingSheet untouched;
  ASSERT_FALSE(shrunk.scene.Solver().SetTransform(shrunk.sheet, glm::scale(glm::mat4(1.0f), glm::vec3(0.05f))).IsOk());
  shrunk.scene.Run(kSettleSteps);
  untouched.scene.Run(kSettleSteps);
  EXPECT_EQ(shrunk.scene.Solver().StateHash(), untouched.scene.Solver().StateHash());
}

}  // namespace
}  // namespace clothsimtest
