// A cloth roll's life, frame by frame on the headless clock: the counts a spread and a roll-back
// show and when, the state table of its simulation parts and its mesh collider, the roll-back that
// ends one count past the start, a one-segment roll, and sheets and parts it cannot use (one error
// line each, the roll inert).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cloth_fixture.h"

namespace gametest {
namespace {

class ClothRollLife : public ClothPlayTest {
 protected:
  // The count shown each time it changes, with the game time it first showed.
  struct Shown {
    int count;
    double time;
  };
  std::vector<Shown> Watch(ClothRoll& rRoll, int rFrames) {
    std::vector<Shown> shown;
    int last = rRoll.SpiralCount();
    for (int i = 0; i < rFrames; ++i) {
      Frame();
      if (rRoll.SpiralCount() != last) {
        last = rRoll.SpiralCount();
        shown.push_back({last, world.GetTime().time});
      }
    }
    return shown;
  }
  struct Parts {
    bool body, renderer, collider;
    friend bool operator==(const Parts&, const Parts&) = default;
  };
  static Parts PartsOf(const ClothRoll& rRoll) {
    return {rRoll.SimBody()->IsEnabled(), rRoll.SimRenderer()->IsEnabled(), rRoll.SimCollider()->IsEnabled()};
  }
  // Whether the pick collider holds the rolled shape (its top well above a flat sheet).
  static bool PickShapeIsRolled(const ClothRoll& rRoll) {
    float top = -1e9f;
    for (const glm::vec3& v : rRoll.PickCollider()->Vertices()) top = std::max(top, v.y);
    return top > 0.05f;
  }
};

TEST_F(ClothRollLife, AFreshRollShowsLengthLessOneRolledWithItsPartsOffAndItsPickShapeRolled) {
  BuildRig();
  ClothRoll& roll = AddNear();
  Frame();
  ASSERT_TRUE(roll.IsUsable()) << roll.Problem();
  EXPECT_EQ(roll.SpiralCount(), 25);
  EXPECT_FALSE(roll.isOpen);
  EXPECT_EQ(PartsOf(roll), (Parts{false, false, false}));
  EXPECT_TRUE(PickShapeIsRolled(roll));
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

TEST_F(ClothRollLife, ASpreadStepsDownEvery002sThenWaits01sSimulates03sAndOnlyThenTakesTheSettledShape) {
  BuildRig();
  ClothRoll& roll = AddNear();  // length 26
  Frame();
  const double start = world.GetTime().time;
  controller->SetCurState(EPlayState::ClothSpread);
  roll.Spread();
  EXPECT_TRUE(roll.isOpen);
  EXPECT_EQ(roll.SpiralCount(), 24);  // the first step runs at once
  std::vector<Shown> shown = Watch(roll, 30);
  // Counts 23 .. 0 follow, one per 0.02 s of game time (a frame of 1/60 s, so some frames show none).
  ASSERT_EQ(shown.size(), 24u);
  for (size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].count, 23 - static_cast<int>(i));
    const double due = start + 0.02 * static_cast<double>(i + 1);
    EXPECT_GE(shown[i].time, due - 1e-6);
    EXPECT_LT(shown[i].time, due + 1.0 / 60.0 + 1e-6);
  }
  const double flatAt = shown.back().time;
  EXPECT_EQ(PartsOf(roll), (Parts{false, false, false}));  // Spreading
  EXPECT_TRUE(PickShapeIsRolled(roll));                      // the pick ray still meets the old shape
  // 0.1 s later: Settling.
  while (world.GetTime().time < start + 25 * 0.02 + 0.1 - 1e-6) {
    EXPECT_FALSE(roll.SimBody()->IsEnabled());
    Frame();
  }
  EXPECT_EQ(PartsOf(roll), (Parts{true, true, false}));
  EXPECT_TRUE(PickShapeIsRolled(roll));
  EXPECT_EQ(controller->CurState(), EPlayState::ClothSpread);
  // 0.3 s of simulation later: Spread.
  while (world.GetTime().time < start + 25 * 0.02 + 0.4 - 1e-6) {
    EXPECT_TRUE(roll.SimBody()->IsEnabled());
    Frame();
  }
  EXPECT_EQ(PartsOf(roll), (Parts{false, true, true}));
  EXPECT_FALSE(PickShapeIsRolled(roll));
  EXPECT_TRUE(roll.SimCollider()->Obstacle().generation != 0);
  EXPECT_EQ(controller->CurState(), EPlayState::Normal);  // one roll does not finish a level of 2
  EXPECT_GT(flatAt, start);
}

TEST_F(ClothRollLife, ARollBackShowsOneUpToLengthTurnsItsColliderOffAtOnceAndEndsOneCountPastTheStart) {
  BuildRig();
  ClothRoll& roll = AddNear();
  Frame();
  controller->SetCurState(EPlayState::ClothSpread);
  roll.Spread();
  ASSERT_TRUE(RunUntilState(EPlayState::Normal));
  controller->SetCurState(EPlayState::ClothShrink);
  roll.Shrink();
  EXPECT_FALSE(roll.isOpen);
  EXPECT_FALSE(roll.SimCollider()->IsEnabled());  // before the first step shows
  EXPECT_EQ(roll.SimCollider()->Obstacle().generation, 0u);
  EXPECT_EQ(roll.SpiralCount(), 1);
  EXPECT_EQ(PartsOf(roll), (Parts{false, true, false}));  // Shrinking
  EXPECT_FALSE(PickShapeIsRolled(roll));
  const std::vector<Shown> shown = Watch(roll, 40);
  ASSERT_EQ(shown.size(), 25u);
  for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i].count, 2 + static_cast<int>(i));
  EXPECT_EQ(roll.SpiralCount(), 26);  // length, not length - 1
  ASSERT_TRUE(RunUntilState(EPlayState::Normal));
  EXPECT_EQ(PartsOf(roll), (Parts{false, false, false}));  // Rolled back
  EXPECT_TRUE(PickShapeIsRolled(roll));
  // The next spread starts again from length - 1: its first step jumps two counts.
  controller->SetCurState(EPlayState::ClothSpread);
  roll.Spread();
  EXPECT_EQ(roll.SpiralCount(), 24);
}

TEST_F(ClothRollLife, ARollOfOneSegmentLiesFlatAndItsSpreadGoesStraightToTheSimulationAfter01s) {
  BuildRig();
  ClothRoll& roll = AddRoll("Patch", {0.2f, -0.2f}, 0.0f, 1, 4);
  Frame();
  ASSERT_TRUE(roll.IsUsable()) << roll.Problem();
  EXPECT_EQ(roll.SpiralCount(), 0);
  const std::vector<glm::vec3>& flat = roll.OriginalVertices();
  const auto shown = roll.PickCollider()->Vertices();
  ASSERT_EQ(shown.size(), flat.size());
  for (size_t i = 0; i < flat.size(); ++i) EXPECT_EQ(shown[i], flat[i]);
  const double start = world.GetTime().time;
  controller->SetCurState(EPlayState::ClothSpread);
  roll.Spread();
  EXPECT_EQ(roll.SpiralCount(), 0);
  while (!roll.SimBody()->IsEnabled()) Frame();
  EXPECT_NEAR(world.GetTime().time - start, 0.1, 1.0 / 60.0 + 1e-6);
}

TEST_F(ClothRollLife, AfterASpreadTheSheetLiesFlatOnTheSurfaceWhereItWasUnrolled) {
  BuildRig();
  ClothRoll& roll = AddNear();
  Frame();
  controller->SetCurState(EPlayState::ClothSpread);
  roll.Spread();
  ASSERT_TRUE(RunUntilState(EPlayState::Normal));
  const eng::Mesh& mesh = roll.Owner().GetComponent<eng::MeshHolder>()->GetMesh();
  const eng::Transform& transform = roll.Owner().GetTransform();
  for (size_t i = 0; i < mesh.Positions().size(); ++i) {
    const glm::vec3 now = transform.TransformPoint(mesh.Positions()[i]);
    const glm::vec3 flat = transform.TransformPoint(roll.OriginalVertices()[i]);
    EXPECT_NEAR(now.y, flat.y, 0.002f) << i;  // on the surface, neither sunk nor lifted
    EXPECT_NEAR(glm::distance(glm::vec2(now.x, now.z), glm::vec2(flat.x, flat.z)), 0.0f, 0.01f) << i;
  }
}

struct BrokenRoll {
  const char* name;
  int meshLength, meshWidth;  // the sheet ClothMeshCreate builds
  int rollLength, rollWidth;  // what the roll expects
  const char* removed;        // a part taken off the object, or ""
  const char* line;           // what the one error line says
};

void PrintTo(const BrokenRoll& rCase, std::ostream* rOut) { *rOut << rCase.name; }

class BrokenRolls : public ClothPlayTest, public ::testing::WithParamInterface<BrokenRoll> {};

TEST_P(BrokenRolls, AreReportedOnceByNameAndStayRolledUpAndInertWhenPressed) {
  const BrokenRoll& c = GetParam();
  BuildRig();
  eng::SceneObject& object = world.CreateObject("Rolls");
  eng::SceneObject& piece = world.CreateObject("Sleeve", &object);
  piece.SetLayer(eng::LayerMask::NameToLayer("Cloth"));
  piece.GetTransform().SetPosition({-0.5f, kRollHeight, -0.8f});
  const std::string removed = c.removed;
  if (removed != "MeshHolder") piece.AddComponent<eng::MeshHolder>();
  ClothMeshCreate& mesh = piece.AddComponent<ClothMeshCreate>();
  mesh.length = c.meshLength;
  mesh.width = c.meshWidth;
  // The pick collider stays (so a press can still meet the object) unless the case takes it away.
  eng::MeshCollider* pick = removed != "MeshCollider" ? &piece.AddComponent<eng::MeshCollider>() : nullptr;
  if (pick != nullptr) pick->SetTriangles({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2});
  if (removed != "ClothBody") piece.AddComponent<eng::ClothBody>();
  piece.AddComponent<eng::ClothRenderer>();
  piece.AddComponent<eng::ClothCollider>();
  ClothRoll& roll = piece.AddComponent<ClothRoll>();
  roll.length = c.rollLength;
  roll.width = c.rollWidth;
  Frame();
  EXPECT_FALSE(roll.IsUsable());
  int lines = 0;
  for (const eng::LogLine& line : log.Lines()) {
    if (line.level != eng::ELogLevel::Error || line.message.find("ClothRoll 'Rolls/Sleeve'") == std::string::npos) continue;
    ++lines;
    EXPECT_NE(line.message.find(c.line), std::string::npos) << line.message;
  }
  EXPECT_EQ(lines, 1);
  // The level refuses itself; a press on the piece changes nothing and breaks nothing.
  EXPECT_TRUE(controller->IsRefused());
  if (pick != nullptr) TapAt(ScreenOf(piece.GetTransform().TransformPoint({0.2f, 0.0f, 0.2f})));
  Frames(5);
  EXPECT_FALSE(roll.isOpen);
  EXPECT_EQ(controller->CurState(), EPlayState::None);
}

INSTANTIATE_TEST_SUITE_P(
    Game, BrokenRolls,
    ::testing::Values(BrokenRoll{"fewer rows than length + 1", 20, 20, 30, 20, "", "the sheet has 21 rows, fewer than length + 1 = 31"},
                      BrokenRoll{"rows not of width + 1", 30, 20, 30, 16, "", "the sheet has 651 vertices, not whole rows of width + 1 = 17"},
                      BrokenRoll{"no mesh holder", 30, 20, 30, 20, "MeshHolder", "no MeshHolder"},
                      BrokenRoll{"no mesh collider", 30, 20, 30, 20, "MeshCollider", "no MeshCollider"},
                      BrokenRoll{"no simulation body", 30, 20, 30, 20, "ClothBody", "no ClothBody"},
                      BrokenRoll{"one column", 30, 0, 30, 0, "", "the cloth solver cannot simulate the sheet"}));

}  // namespace
}  // namespace gametest
