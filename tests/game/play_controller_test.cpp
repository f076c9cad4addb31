// The play controller's presses and finish: a press in Focus only looks back, a blocked roll-back
// still tests the paper, a touch over the UI does nothing (a mouse press is not tested), the second
// roll a press could start while one still moves, the finish sequence's schedule, FinishDIY, the
// finish running once whatever asks for it, and the level check on the first frame.
#include <gtest/gtest.h>

#include <string>

#include "cloth_fixture.h"
#include "engine/ui/ui.h"

namespace gametest {
namespace {

class PlayPresses : public ClothPlayTest {
 protected:
  // A closed roll whose rolled end lies on the paper: pressing it meets the roll and the paper.
  ClothRoll& AddOverPaper(const std::string& rName = "OverPaper") { return AddRoll(rName, {-0.2f, -0.3f}, 0.0f, 10, 8); }
  void Touch(glm::vec2 rTopLeft) {
    driver.QueuePointer(eng::EPointerEvent::Down, rTopLeft.x, rTopLeft.y, 0, true);
    Frame();
    driver.QueuePointer(eng::EPointerEvent::Up, rTopLeft.x, rTopLeft.y, 0, true);
    Frame();
  }
  // A full-screen UI widget that catches presses.
  void CoverScreenWithUi() {
    eng::SceneObject& holder = world.CreateObject("UI");
    eng::SceneObject& canvas = world.CreateObject("Canvas", &holder);
    canvas.AddComponent<eng::UiCanvas>();
    eng::SceneObject& panel = world.CreateObject("Panel", &canvas);
    eng::UiRect& rect = panel.AddComponent<eng::UiRect>();
    rect.SetAnchors(glm::vec2(0.0f), glm::vec2(1.0f));
    rect.SetSize(glm::vec2(0.0f));
    panel.AddComponent<eng::UiImage>();
  }
  glm::vec3 CameraPosition() const { return cameraManager->GetTransform().Position(); }
};

TEST_F(PlayPresses, APressOnThePaperMovesTheCameraInAndThePressInFocusOnlyMovesItBack) {
  BuildRig();
  ClothRoll& roll = AddOverPaper();
  Frame();
  PressPaper();
  EXPECT_EQ(controller->CurState(), EPlayState::Focus);
  Frames(40);
  EXPECT_NEAR(glm::distance(CameraPosition(), focus->GetTransform().Position()), 0.0f, 1e-4f);
  Press(roll);  // on a closed roll: only the camera goes back
  EXPECT_EQ(controller->CurState(), EPlayState::Normal);
  EXPECT_FALSE(roll.isOpen);
  Frames(40);
  EXPECT_NEAR(glm::distance(CameraPosition(), cameraManager->OriginalPosition()), 0.0f, 1e-4f);
}

TEST_F(PlayPresses, ABlockedRollBackChangesNothingButTheSamePressStillMeetsThePaper) {
  BuildRig(0);
  ClothRoll& lower = AddFar("Lower");
  ClothRoll& upper = AddNear("Upper");
  lower.HigherClothes = {&upper};
  Frame();
  PressAndSettle(upper);
  PressAndSettle(lower);
  // The middle of the upper sheet lies over the paper (and over the lower sheet, nearer the camera).
  TapAt(ScreenOf(upper.Owner().GetTransform().TransformPoint({0.5f, 0.0f, 0.8f})));
  EXPECT_TRUE(upper.isOpen);
  EXPECT_FALSE(upper.IsMoving());
  EXPECT_EQ(controller->CurState(), EPlayState::Focus);
}

TEST_F(PlayPresses, ATouchOverTheUiDoesNothingEvenInFocusAndAMousePressIsNotTested) {
  BuildRig();
  ClothRoll& roll = AddNear();
  Frame();
  PressPaper();
  ASSERT_EQ(controller->CurState(), EPlayState::Focus);
  CoverScreenWithUi();
  Frame();
  Touch(ScreenOf(roll.PickCollider()->WorldCenter()));
  EXPECT_EQ(controller->CurState(), EPlayState::Focus);  // the touch was the UI's
  Press(roll);                                            // a mouse press: looks back
  EXPECT_EQ(controller->CurState(), EPlayState::Normal);
  Touch(ScreenOf(roll.PickCollider()->WorldCenter()));
  EXPECT_FALSE(roll.isOpen);
  Press(roll);
  EXPECT_TRUE(roll.isOpen);
}

TEST_F(PlayPresses, WhileARollMovesAfterAPressThatAlsoMetThePaperNoSecondRollStartsAndTheFinishRunsOnce) {
  BuildRig(0);  // clothAmount 2
  ClothRoll& first = AddOverPaper("First");
  ClothRoll& second = AddLeft("Second");
  Frame();
  Press(first);  // meets the roll and the paper
  EXPECT_TRUE(first.IsMoving());
  EXPECT_EQ(controller->CurState(), EPlayState::Focus);
  PressNothing();  // looks back at once, while the roll still moves
  EXPECT_EQ(controller->CurState(), EPlayState::Normal);
  Press(second);  // ignored: one roll moves at a time
  EXPECT_FALSE(second.isOpen);
  EXPECT_EQ(controller->AlreadySpreadClothes().size(), 1u);
  for (int i = 0; i < 120 && first.IsMoving(); ++i) Frame();
  ASSERT_FALSE(first.IsMoving());
  EXPECT_EQ(controller->CurState(), EPlayState::Normal);
  Press(second);
  ASSERT_TRUE(RunUntilState(EPlayState::None));
  EXPECT_TRUE(controller->FinishStarted());
  controller->FinishDIY();  // a second finish asked for: the one running stays the only one
  Frames(200);
  EXPECT_EQ(controller->CurState(), EPlayState::None);
}

TEST_F(PlayPresses, ARollEndingWhileThePlayerLooksAtThePaperLeavesTheCameraInFocus) {
  BuildRig(0);
  ClothRoll& roll = AddOverPaper();
  Frame();
  Press(roll);
  ASSERT_EQ(controller->CurState(), EPlayState::Focus);
  Frames(80);  // the spread ends (0.26 s of steps, 0.1 s, 0.3 s)
  EXPECT_FALSE(roll.IsMoving());
  EXPECT_EQ(controller->CurState(), EPlayState::Focus);
  PressNothing();
  EXPECT_EQ(controller->CurState(), EPlayState::Normal);
}

TEST_F(PlayPresses, TheFinishStopsInputAndTheSolverAtOnceThenMovesCoverAndBodyThenPlaysTheEffect) {
  BuildRig();
  AddNear();
  Frame();
  const double start = world.GetTime().time;
  controller->FinishDIY();
  EXPECT_EQ(controller->CurState(), EPlayState::None);
  EXPECT_FALSE(solver->IsEnabled());
  struct Mark {
    double at;
    float coverY, bodyY;
    bool playing;
  };
  std::vector<Mark> marks;
  // Frames are 1/60 s: 0.48 is the last frame before 0.5, 1.47 the last before 1.5.
  for (double at : {0.48, 0.75, 1.0, 1.47, 1.5}) {
    while (world.GetTime().time - start < at - 1e-6) Frame();
    marks.push_back({at, cover->GetTransform().Position().y, body->GetTransform().Position().y, effect->IsEmitting() || effect->ParticleCount() > 0});
  }
  EXPECT_FLOAT_EQ(marks[0].coverY, 4.0f);  // nothing moves in the first 0.5 s
  EXPECT_FLOAT_EQ(marks[0].bodyY, -0.4f);
  // Cover linear: half way at 0.75 s (within a frame); body out-quad: past half way.
  EXPECT_NEAR(marks[1].coverY, 4.0f + (0.237f - 4.0f) * 0.5f, 0.15f);
  EXPECT_GT(marks[1].bodyY, -0.4f + 0.5f * 0.4f);
  EXPECT_FLOAT_EQ(marks[2].coverY, 0.237f);
  EXPECT_FLOAT_EQ(marks[2].bodyY, 0.0f);
  EXPECT_FALSE(marks[3].playing);
  EXPECT_TRUE(marks[4].playing);
  // Presses do nothing now.
  PressPaper();
  EXPECT_EQ(controller->CurState(), EPlayState::None);
}

// --- the level check ---

class LevelFaults;

struct LevelFault {
  const char* name;
  std::function<void(LevelFaults&)> spoil;
  const char* line;
};

void PrintTo(const LevelFault& rCase, std::ostream* rOut) { *rOut << rCase.name; }

class LevelFaults : public PlayPresses, public ::testing::WithParamInterface<LevelFault> {
 public:
  PlayerController& Controller() { return *controller; }
  CameraManager& Cameras() { return *cameraManager; }
  eng::World& World() { return world; }
};

TEST_P(LevelFaults, AreRefusedOnTheFirstFrameWithOneLineAndThePressesThatFollowDoNothing) {
  BuildRig();
  ClothRoll& roll = AddNear();
  GetParam().spoil(*this);
  Frame();
  EXPECT_TRUE(controller->IsRefused());
  EXPECT_EQ(controller->CurState(), EPlayState::None);
  int lines = 0;
  for (const eng::LogLine& line : log.Lines()) {
    if (line.level != eng::ELogLevel::Error) continue;
    ++lines;
    EXPECT_NE(line.message.find(GetParam().line), std::string::npos) << line.message;
  }
  EXPECT_EQ(lines, 1);
  if (eng::Camera::Main(world) != nullptr) {
    Press(roll);
    PressPaper();
  }
  EXPECT_FALSE(roll.isOpen);
  EXPECT_EQ(controller->CurState(), EPlayState::None);
}

INSTANTIATE_TEST_SUITE_P(
    Game, LevelFaults,
    ::testing::Values(
        LevelFault{"no camera", [](LevelFaults& rTest) { rTest.World().FindObject("Camera")->SetActive(false); },
                   "the level has no camera"},
        LevelFault{"no focus point", [](LevelFaults& rTest) { rTest.Cameras().focusPos = nullptr; },
                   "has no focusPos"},
        LevelFault{"no solver", [](LevelFaults& rTest) { rTest.Controller().simSolver = nullptr; },
                   "has no simSolver"},
        LevelFault{"no cover", [](LevelFaults& rTest) { rTest.Controller().cover = nullptr; },
                   "has no cover"},
        LevelFault{"no body", [](LevelFaults& rTest) { rTest.Controller().body = nullptr; },
                   "has no body"},
        LevelFault{"no effect", [](LevelFaults& rTest) { rTest.Controller().effect = nullptr; },
                   "has no effect"},
        LevelFault{"a Cloth collider without a roll",
                   [](LevelFaults& rTest) {
                     eng::SceneObject& stray = rTest.World().CreateObject("Stray");
                     stray.SetLayer(eng::LayerMask::NameToLayer("Cloth"));
                     stray.AddComponent<eng::BoxCollider>();
                   },
                   "'Stray' has a collider on the layer \"Cloth\" but no ClothRoll"}));

class ShortTable : public ClothPlayTest {
 protected:
  ShortTable() : ClothPlayTest("game/cloth_short") {}
};

TEST_F(ShortTable, ALevelTableOfFewerThanThirtyRowsRefusesTheLevel) {
  BuildRig();
  ClothRoll& roll = AddNear();
  Frame();
  EXPECT_TRUE(controller->IsRefused());
  EXPECT_TRUE(log.Contains("has 12 rows; the game needs one for each of its 30 levels", eng::ELogLevel::Error));
  Press(roll);
  EXPECT_FALSE(roll.isOpen);
}

}  // namespace
}  // namespace gametest
