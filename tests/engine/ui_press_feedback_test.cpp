// A button's press look: the dip to 94 % and back, stepped frame by frame on the headless clock; the
// hit test keeping the rest size so presses near an edge still click; the look as a factor over the
// scale panels give their buttons (pop-in tweens, direct writes); a template turning it off; and the
// presses that are not the button's. Points are screen pixels, origin bottom-left.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/assets.h"
#include "engine/tween/tween_system.h"
#include "ui_test_fixture.h"

namespace enginetest {
namespace {

// Frames that cover the dip (0.06 s) with a frame to spare.
constexpr int kDipFrames = 5;

class PressFeedback : public UiTest {
 protected:
  // A centred-pivot button whose rest box on the 540 x 960 screen is x 150..250, y 150..250.
  PressFeedback() {
    RectInit init;
    init.anchorMin = init.anchorMax = glm::vec2(0.0f);
    init.pos = {400, 400};
    init.size = {200, 200};
    object = &Widget("Btn", init);
    object->AddComponent<eng::UiImage>();
    button = &object->AddComponent<eng::UiButton>();
    button->AddClickListener([this] { ++clicks; });
    Frame();
  }

  float ScaleX() const { return object->GetTransform().LocalScale().x; }
  eng::SceneObject* HitAt(glm::vec2 rPoint) {
    eng::UiPointerSystem* pointers = eng::UiPointerSystem::Of(world);
    pointers->RefreshCanvases();
    return pointers->HitTest(rPoint);
  }

  eng::SceneObject* object = nullptr;
  eng::UiButton* button = nullptr;
  int clicks = 0;
};

TEST_F(PressFeedback, PressDipsTo94PercentWithinAFewFramesAndComesBackOnRelease) {
  Pointer(eng::EPointerEvent::Down, {200, 200});
  std::vector<float> down;
  for (int i = 0; i < kDipFrames; ++i) {
    Frame();
    down.push_back(ScaleX());
  }
  EXPECT_TRUE(button->IsHeld());
  EXPECT_LT(down.front(), 1.0f) << "the dip starts in the frame of the down";
  for (size_t i = 1; i < down.size(); ++i) EXPECT_LE(down[i], down[i - 1]) << "frame " << i;
  EXPECT_FLOAT_EQ(down.back(), eng::UiButton::kPressedScale);
  EXPECT_EQ(object->GetTransform().LocalScale(), glm::vec3(eng::UiButton::kPressedScale)) << "all three axes, evenly";
  // Held longer, it stays down.
  Frames(30);
  EXPECT_FLOAT_EQ(ScaleX(), eng::UiButton::kPressedScale);
  EXPECT_EQ(clicks, 0);

  Pointer(eng::EPointerEvent::Up, {200, 200});
  std::vector<float> up;
  for (int i = 0; i < kDipFrames; ++i) {
    Frame();
    up.push_back(ScaleX());
  }
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(button->IsHeld());
  EXPECT_GT(up.front(), eng::UiButton::kPressedScale);
  for (size_t i = 1; i < up.size(); ++i) EXPECT_GE(up[i], up[i - 1]) << "frame " << i;
  EXPECT_EQ(object->GetTransform().LocalScale(), glm::vec3(1.0f)) << "exactly back, no drift";
  EXPECT_EQ(button->PressFactor(), 1.0f);
}

TEST_F(PressFeedback, APressNearTheEdgeLandsAndClicksThoughTheButtonLooksSmaller) {
  const glm::vec2 edge{151, 200};  // 1 px inside the rest box, 2 px outside the dipped one
  Pointer(eng::EPointerEvent::Down, edge);
  Frames(kDipFrames);
  ASSERT_GT(RectOf(*object).ScreenBox().min.x, edge.x) << "the button is drawn smaller than the point";
  EXPECT_EQ(HitAt(edge), object) << "hit tests see the rest size";
  EXPECT_EQ(HitAt({149, 200}), nullptr) << "and no more than that";
  // A second finger at the other edge meanwhile reaches it too.
  Pointer(eng::EPointerEvent::Down, {249, 249}, 1, true);
  Pointer(eng::EPointerEvent::Up, {249, 249}, 1, true);
  Frame();
  EXPECT_EQ(clicks, 1);
  Pointer(eng::EPointerEvent::Up, edge);
  Frame();
  EXPECT_EQ(clicks, 2) << "released where it went down: a click";
}

// What the panel does to the button's scale around a press, and the scale the button must end at.
struct ScaleCase {
  const char* name;
  // Runs at the press's down frame index (0 = before the down); sets up the panel's part.
  std::function<void(eng::SceneObject& rButton, int rFrame)> panel;
  glm::vec3 end;
};

void PrintTo(const ScaleCase& rCase, std::ostream* rOut) { *rOut << rCase.name; }

class PressFeedbackScale : public PressFeedback, public ::testing::WithParamInterface<ScaleCase> {};

// The press goes down at frame 6 and up at frame 18; frames run to 60.
TEST_P(PressFeedbackScale, TheButtonEndsAtTheScaleThePanelGaveIt) {
  constexpr int kDown = 6;
  constexpr int kUp = 18;
  for (int frame = 0; frame < 60; ++frame) {
    GetParam().panel(*object, frame);
    if (frame == kDown) Pointer(eng::EPointerEvent::Down, {200, 200});
    if (frame == kUp) Pointer(eng::EPointerEvent::Up, {200, 200});
    Frame();
  }
  const glm::vec3 scale = object->GetTransform().LocalScale();
  EXPECT_NEAR(scale.x, GetParam().end.x, 1e-6f);
  EXPECT_NEAR(scale.y, GetParam().end.y, 1e-6f);
  EXPECT_EQ(clicks, 1);
}

void PopIn(eng::SceneObject& rButton, float rSeconds) {
  rButton.GetTransform().SetLocalScale(glm::vec3(0.0f));
  eng::TweenScale(rButton, glm::vec3(1.0f), rSeconds).SetEase(eng::EEase::OutBack);
}

const ScaleCase kScaleCases[] = {
    {"NoPanel", [](eng::SceneObject&, int) {}, glm::vec3(1.0f)},
    // Popping in from frame 0 over 0.5 s (30 frames): still growing when pressed and when released.
    {"PopInOutlastsThePress", [](eng::SceneObject& rB, int rFrame) { if (rFrame == 0) PopIn(rB, 0.5f); }, glm::vec3(1.0f)},
    // Popping in over 0.15 s from frame 0: it ends while the button is held.
    {"PopInEndsDuringThePress", [](eng::SceneObject& rB, int rFrame) { if (rFrame == 0) PopIn(rB, 0.15f); }, glm::vec3(1.0f)},
    // The panel starts its pop while the button is held (the tween runs after the button's).
    {"PopInStartsDuringThePress", [](eng::SceneObject& rB, int rFrame) { if (rFrame == 10) PopIn(rB, 0.3f); }, glm::vec3(1.0f)},
    {"ScaleSetDuringThePress",
     [](eng::SceneObject& rB, int rFrame) { if (rFrame == 12) rB.GetTransform().SetLocalScale({0.5f, 0.8f, 1.0f}); },
     glm::vec3(0.5f, 0.8f, 1.0f)},
    {"ScaleSetBeforeThePress",
     [](eng::SceneObject& rB, int rFrame) { if (rFrame == 0) rB.GetTransform().SetLocalScale(glm::vec3(1.2f)); },
     glm::vec3(1.2f)},
};

INSTANTIATE_TEST_SUITE_P(UiCases, PressFeedbackScale, ::testing::ValuesIn(kScaleCases),
                         [](const ::testing::TestParamInfo<ScaleCase>& rInfo) { return std::string(rInfo.param.name); });

TEST_F(PressFeedback, TheDipIsAFactorOnTheScaleTheButtonHasWhenPressed) {
  object->GetTransform().SetLocalScale(glm::vec3(1.2f));
  Pointer(eng::EPointerEvent::Down, {200, 200});
  Frames(kDipFrames);
  EXPECT_FLOAT_EQ(ScaleX(), 1.2f * eng::UiButton::kPressedScale);
  object->GetTransform().SetLocalScale(glm::vec3(0.5f));  // the panel's own write while held
  EXPECT_EQ(button->PressFactor(), 1.0f) << "what shows now is the panel's scale, not a dipped one";
  Pointer(eng::EPointerEvent::Up, {200, 200});
  Frames(kDipFrames);
  EXPECT_FLOAT_EQ(ScaleX(), 0.5f);
}

TEST_F(PressFeedback, ATemplateTurnsItOffAndTheButtonStillClicks) {
  eng::RegisterUiComponents();
  eng::ResourcesStore store{world, std::filesystem::path(TAILOR_TEST_DATA_DIR) / "ui"};
  eng::TemplateRef looks = store.LoadTemplate("UIPrefabs/PressLooks");
  ASSERT_NE(looks, nullptr) << (log.Lines().empty() ? "" : log.Lines().back().message);
  eng::SceneObject& panel = Must(store.Instantiate(looks, canvasObject), "an instance of UIPrefabs/PressLooks");
  Frame();
  eng::SceneObject& lively = Node(panel, "Lively");
  eng::SceneObject& still = Node(panel, "Still");
  EXPECT_TRUE(ComponentOf<eng::UiButton>(lively).PressFeedback());
  ASSERT_FALSE(ComponentOf<eng::UiButton>(still).PressFeedback());
  int stillClicks = 0;
  ComponentOf<eng::UiButton>(still).AddClickListener([&stillClicks] { ++stillClicks; });

  for (eng::SceneObject* target : {&lively, &still}) {
    const glm::vec2 centre = RectOf(*target).ScreenCenter();
    Pointer(eng::EPointerEvent::Down, centre);
    Frames(kDipFrames);
    const float held = target->GetTransform().LocalScale().x;
    Pointer(eng::EPointerEvent::Up, centre);
    Frames(kDipFrames);
    EXPECT_FLOAT_EQ(held, target == &still ? 1.0f : eng::UiButton::kPressedScale) << target->Name();
  }
  EXPECT_EQ(stillClicks, 1);

  // Turned off in code while held: the rest size at once.
  const glm::vec2 centre = RectOf(lively).ScreenCenter();
  Pointer(eng::EPointerEvent::Down, centre);
  Frames(kDipFrames);
  ComponentOf<eng::UiButton>(lively).SetPressFeedback(false);
  EXPECT_FLOAT_EQ(lively.GetTransform().LocalScale().x, 1.0f);
  Pointer(eng::EPointerEvent::Up, centre);
  Frames(kDipFrames);
  EXPECT_FLOAT_EQ(lively.GetTransform().LocalScale().x, 1.0f);
}

TEST_F(PressFeedback, PressesThatAreNotTheButtonsShowNothing) {
  // A toggle inside the button (a settings drawer below its gear) takes its own presses.
  RectInit inner;
  inner.anchorMin = inner.anchorMax = glm::vec2(0.0f);
  inner.pivot = glm::vec2(0.0f);
  inner.size = {60, 60};
  eng::SceneObject& toggleObject = Widget(*object, "Sound", inner);
  toggleObject.AddComponent<eng::UiImage>();
  auto& toggle = toggleObject.AddComponent<eng::UiToggle>();
  // A caption inside the button is part of it.
  inner.pos = {100, 100};
  Widget(*object, "Label", inner).AddComponent<eng::UiText>().SetText("GO");

  const glm::vec2 onToggle = RectOf(toggleObject).ScreenCenter();
  Pointer(eng::EPointerEvent::Down, onToggle);
  Frames(kDipFrames);
  EXPECT_FLOAT_EQ(ScaleX(), 1.0f);
  Pointer(eng::EPointerEvent::Up, onToggle);
  Frame();
  EXPECT_TRUE(toggle.IsOn());
  EXPECT_EQ(clicks, 0);

  const glm::vec2 onLabel = RectOf(Node(*object, "Label")).ScreenCenter();
  Pointer(eng::EPointerEvent::Down, onLabel);
  Frames(kDipFrames);
  EXPECT_FLOAT_EQ(ScaleX(), eng::UiButton::kPressedScale);
  Pointer(eng::EPointerEvent::Up, onLabel);
  Frames(kDipFrames);

  button->SetInteractable(false);  // a locked store cell: it takes the press and does nothing
  Pointer(eng::EPointerEvent::Down, {200, 200});
  Frames(kDipFrames);
  EXPECT_FLOAT_EQ(ScaleX(), 1.0f);
  Pointer(eng::EPointerEvent::Up, {200, 200});
  Frame();
  EXPECT_EQ(clicks, 1);
}

TEST_F(PressFeedback, HiddenWhileHeldItComesBackAtRest) {
  Pointer(eng::EPointerEvent::Down, {200, 200});
  Frames(kDipFrames);
  object->SetActive(false);  // the up will not reach an inactive button
  Frame();
  Pointer(eng::EPointerEvent::Up, {200, 200});
  Frame();
  object->SetActive(true);
  Frames(kDipFrames);
  EXPECT_FLOAT_EQ(ScaleX(), 1.0f);
  EXPECT_FALSE(button->IsHeld());
  EXPECT_EQ(clicks, 0);
}

TEST_F(PressFeedback, DestroyedWhileHeldOrGrowingBackEndsQuietly) {
  for (const bool released : {false, true}) {
    SCOPED_TRACE(released ? "growing back" : "held");
    if (object == nullptr) {
      RectInit init;
      init.anchorMin = init.anchorMax = glm::vec2(0.0f);
      init.pos = {400, 400};
      init.size = {200, 200};
      object = &Widget("Btn2", init);
      object->AddComponent<eng::UiImage>();
      object->AddComponent<eng::UiButton>();
      Frame();
    }
    Pointer(eng::EPointerEvent::Down, {200, 200});
    Frame();
    if (released) Pointer(eng::EPointerEvent::Up, {200, 200});
    Frame();
    world.Destroy(*object);
    object = nullptr;
    Frames(kDipFrames);
    if (!released) Pointer(eng::EPointerEvent::Up, {200, 200});
    Frames(kDipFrames);
    EXPECT_EQ(world.Tweens().RunningCount(), 0);
  }
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

}  // namespace
}  // namespace enginetest
