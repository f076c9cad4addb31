// The small movers: AutoMove's turns (a fast mover and a child beside the path turn at the end
// instead of leaving), AutoRotate's spin, Character's step and turn, and MathTool's ground helpers.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/glm.hpp>

#include "cloth_gameplay/movers.h"
#include "world_fixture.h"

namespace gametest {
namespace {

// Steps small movement components through a test world and compares the resulting transforms with
// positions and angles worked out by hand. The shuttle tests build their scene with one shared
// helper, which returns the mover for its heading and keeps the child in a field for its position.
// AutoMove and AutoRotate advance as frames run, so they are configured before the first one.
// Character and the MathTool helpers act at the moment of the call, with no frame in between.
class Movers : public enginetest::WorldTest {
 protected:
  // A shuttle from (0, 0, 0) to (1, 0, 0) whose child starts at rStart.
  AutoMove& Shuttle(float rSpeed, glm::vec3 rStart) {
    eng::SceneObject& from = world.CreateObject("From");
    eng::SceneObject& to = world.CreateObject("To");
    to.GetTransform().SetPosition({1, 0, 0});
    eng::SceneObject& mover = world.CreateObject("Mover");
    child = &world.CreateObject("Child", &mover);
    child->GetTransform().SetPosition(rStart);
    AutoMove& move = mover.AddComponent<AutoMove>();
    move.oriPos = &from;
    move.desPos = &to;
    move.moveSpeed = rSpeed;
    return move;
  }
  // Null until Shuttle has run; the world made the object, so nothing here deletes it.
  eng::SceneObject* child = nullptr;
};

struct ShuttleCase {
  const char* name;
  float speed;     // units a second; a frame is 1/60 s
  glm::vec3 start;
};

// GoogleTest finds this by argument lookup and prints the case's name in failure messages instead
// of its raw bytes.
void PrintTo(const ShuttleCase& rCase, std::ostream* rOut) { *rOut << rCase.name; }

class Shuttles : public Movers, public ::testing::WithParamInterface<ShuttleCase> {};

TEST_P(Shuttles, StayBetweenTheEndsAndKeepTurning) {
  const ShuttleCase& c = GetParam();
  AutoMove& move = Shuttle(c.speed, c.start);
  Frame();
  int turns = 0;
  // Read after the first frame, so a turn made during that frame is not counted.
  bool heading = move.MovingToDestination();
  // 600 frames are 10 seconds. At 1 unit a second a leg takes about one second, so four turns is a
  // loose minimum that a mover stuck at an end still misses.
  for (int i = 0; i < 600; ++i) {
    Frame();
    const glm::vec3 at = child->GetTransform().Position();
    // Never past the cross planes of the ends, and always parallel to the path.
    EXPECT_GE(at.x, -1e-4f);
    EXPECT_LE(at.x, 1.0f + 1e-4f);
    EXPECT_FLOAT_EQ(at.z, c.start.z);
    if (move.MovingToDestination() != heading) {
      heading = move.MovingToDestination();
      ++turns;
    }
  }
  EXPECT_GE(turns, 4);
}

// The speeds step 1/60, 0.25 and 2 units a frame; the last is twice the path's length, so a full
// step overshoots from anywhere on it. The case beside the path never comes nearer than 0.5 to
// either end point, so distance to the point alone could not trigger its turn.
INSTANTIATE_TEST_SUITE_P(Game, Shuttles,
                         ::testing::Values(ShuttleCase{"slow, on the path", 1.0f, {0, 0, 0}},
                                           // 0.25 a frame: past the 0.2 window around an end
                                           ShuttleCase{"fast, on the path", 15.0f, {0, 0, 0}},
                                           ShuttleCase{"faster than the path is long", 120.0f, {0.3f, 0, 0}},
                                           ShuttleCase{"beside the path", 1.0f, {0, 0, 0.5f}}));

TEST_F(Movers, ASlowShuttleTurnsWithinATenthOfTheEnd) {
  AutoMove& move = Shuttle(1.0f, {0, 0, 0});
  Frame();
  while (move.MovingToDestination()) Frame();
  EXPECT_GT(child->GetTransform().Position().x, 0.9f);
  // One frame moves 1/60, about 0.017, so the first position past 0.9 is at most about 0.917.
  EXPECT_LT(child->GetTransform().Position().x, 0.92f);
}

TEST_F(Movers, TwoEndsAtOnePlaceMoveNothingAndSaySo) {
  AutoMove& move = Shuttle(1.0f, {0.5f, 0, 0});
  // Replaces the helper's end before any frame runs, leaving a path of zero length and no
  // direction.
  move.desPos = move.oriPos;
  Frames(10);
  EXPECT_EQ(child->GetTransform().Position(), glm::vec3(0.5f, 0, 0));
  // One error over ten frames: the fault is reported once, not every frame.
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 1);
}

TEST_F(Movers, AutoRotateSpinsAboutTheObjectsOwnAxisEvenWhenItIsTilted) {
  eng::SceneObject& spinner = world.CreateObject("Spinner");
  spinner.GetTransform().SetEulerAngles({30, 0, 0});  // tilted toward the camera
  AutoRotate& rotate = spinner.AddComponent<AutoRotate>();
  rotate.axis = ERotateAxis::Up;
  rotate.rotateSpeed = 90.0f;
  const glm::vec3 up = spinner.GetTransform().Up();
  Frames(60);
  EXPECT_NEAR(glm::distance(spinner.GetTransform().Up(), up), 0.0f, 1e-4f);  // its axis stays put
  // A quarter turn backwards (-90 degrees a second) about it: forward swings toward -right.
  const glm::vec3 expected = glm::angleAxis(glm::radians(-90.0f), up) * (eng::EulerToQuat({30, 0, 0}) * glm::vec3(0, 0, 1));
  // 60 frames at 90 degrees a second make the quarter turn. One frame is 1.5 degrees, a distance
  // of about 0.026, so the tolerance still catches a frame too many or too few.
  EXPECT_NEAR(glm::distance(spinner.GetTransform().Forward(), expected), 0.0f, 2e-2f);
}

TEST_F(Movers, ACharacterStepsAlongItsForwardAndTurnsHalfTheRemainingWayEachTime) {
  eng::SceneObject& figure = world.CreateObject("Figure");
  figure.GetTransform().SetEulerAngles({0, 90, 0});  // facing +x
  Character& character = figure.AddComponent<Character>();
  Frame();
  character.Move();
  EXPECT_NEAR(glm::distance(figure.GetTransform().Position(), glm::vec3(0.1f, 0, 0)), 0.0f, 1e-6f);
  // The offset is in world axes: facing +x, a local z offset would have moved the figure along x
  // instead.
  character.LateralMove({0, 0, 0.5f});
  EXPECT_NEAR(glm::distance(figure.GetTransform().Position(), glm::vec3(0.1f, 0, 0.5f)), 0.0f, 1e-6f);
  float remaining = 90.0f;  // from +x to +z
  for (int i = 0; i < 4; ++i) {
    character.Turn({0, 0, 1});
    remaining *= 0.5f;
    const glm::vec3 forward = figure.GetTransform().Forward();
    // The angles left are 45, 22.5, 11.25 and 5.625 degrees. The clamp keeps rounding just above 1
    // from making acos return NaN.
    EXPECT_NEAR(glm::degrees(std::acos(glm::clamp(forward.z, -1.0f, 1.0f))), remaining, 1e-2f) << i;
    EXPECT_NEAR(figure.GetTransform().Up().y, 1.0f, 1e-5f);
  }
}

TEST_F(Movers, MathToolReadsFacingAndMeasuresOnTheGround) {
  eng::SceneObject& a = world.CreateObject("A");
  eng::SceneObject& b = world.CreateObject("B");
  a.GetTransform().SetPosition({1, 5, 1});
  b.GetTransform().SetPosition({4, -2, 5});
  // Height is ignored: 3 across and 4 deep give 5, although the objects are also 7 apart in y.
  EXPECT_FLOAT_EQ(MathTool::GetDistance(a.GetTransform(), b.GetTransform()), 5.0f);
  EXPECT_EQ(MathTool::GetDirection(a.GetTransform(), b.GetTransform()), glm::vec2(3, 4));
  EXPECT_EQ(MathTool::GetVector2({1, 2, 3}), glm::vec2(1, 3));
  MathTool::FacingLeft(a.GetTransform());
  EXPECT_FALSE(MathTool::IsFacingRight(a.GetTransform()));
  MathTool::FacingRight(a.GetTransform());
  EXPECT_TRUE(MathTool::IsFacingRight(a.GetTransform()));
  a.GetTransform().SetLocalEulerAngles({0, 90, 0});
  EXPECT_FALSE(MathTool::IsFacingRight(a.GetTransform()));
  EXPECT_FLOAT_EQ(MathTool::piDivide180, 0.017453292f);
}

}  // namespace
}  // namespace gametest
