// press-ui's locator over the engine's widgets, and press-ui through the runner onto a real button.
#include "app/widget_locator.h"

#include <gtest/gtest.h>

#include <string>

#include "runner_fixture.h"
#include "shop_ui.h"

namespace apptest {
namespace {

// Checks how a widget path below the canvas becomes a tap point measured from the top left, or a
// reason why it cannot be tapped. The fixture builds the shop UI, counts the button's clicks and
// hands its locator to the runner's hooks, so direct Locate calls and press-ui scripts use the
// same object. Tests change the built UI first and then locate or run a script. The table of
// refusals goes through both routes and expects the same reason from each.
class WidgetLocatorTest : public RunnerTest {
 protected:
  WidgetLocatorTest() : locator(world) {
    ui = BuildShopUi(world, clicks);
    hooks.widgets = &locator;
  }

  // For paths that must be refused: a point found by mistake is recorded as a failure, and the
  // reason is returned for the caller to compare.
  std::string Reason(std::string_view rPath) {
    std::string reason;
    EXPECT_FALSE(locator.Locate(rPath, reason).has_value()) << rPath;
    return reason;
  }

  app::UiWidgetLocator locator;
  int clicks = 0;
  ShopUi ui;
};

TEST_F(WidgetLocatorTest, TapsTheCentreOfTheWidgetFromTheTopLeft) {
  std::string reason;
  const std::optional<glm::vec2> point = locator.Locate("BeginPanel/StartBtn", reason);
  ASSERT_TRUE(point.has_value()) << reason;
  EXPECT_NEAR(point->x, 270.0f, 1e-3f);
  EXPECT_NEAR(point->y, 840.0f, 1e-3f);
}

TEST_F(WidgetLocatorTest, FollowsTheScreenSize) {
  // Changed after the UI and the locator were built, so the point has to come from the current
  // size and not from one remembered earlier.
  world.SetScreenSize({1080.0f, 1920.0f});
  std::string reason;
  const std::optional<glm::vec2> point = locator.Locate("BeginPanel/StartBtn", reason);
  ASSERT_TRUE(point.has_value()) << reason;
  EXPECT_NEAR(point->x, 540.0f, 1e-3f);
  // The centre is 240 above the bottom edge, which is 1920 - 240 = 1680 from the top. Both
  // coordinates are double the 270 and 840 of the test above.
  EXPECT_NEAR(point->y, 1920.0f - 240.0f, 1e-3f);
}

TEST_F(WidgetLocatorTest, SaysWhyAPathNamesNoActiveWidget) {
  // Paths are given without the canvas, but the reasons name it. The changes below pile up, so the
  // canvas is switched off last: from then on its own reason replaces the others.
  EXPECT_EQ(Reason("BeginPanel/Nope"), "'Nope' below 'Canvas/BeginPanel' is missing");
  ui.button->SetActive(false);
  EXPECT_EQ(Reason("BeginPanel/StartBtn"), "'StartBtn' below 'Canvas/BeginPanel' is not active");
  // Exists and is active, but was created as a plain object without a rect, so it has no place on
  // the screen to tap.
  world.CreateObject("Plain", ui.panel);
  EXPECT_EQ(Reason("BeginPanel/Plain"), "'Canvas/BeginPanel/Plain' is not a UI widget (it has no rect)");
  ui.canvas->SetActive(false);
  EXPECT_EQ(Reason("BeginPanel/StartBtn"), "there is no active UI root 'Canvas'");
}

TEST_F(WidgetLocatorTest, TakesTheActiveOneOfTwoPanelsWithTheSameName) {
  // A closing panel and the newly opened one share the table's name for a frame.
  ui.panel->SetActive(false);
  eng::SceneObject& reopened = AddWidget(world, *ui.canvas, "BeginPanel", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  // Placed near the top left corner, far from the first panel's button at 270, 840, so the
  // expected 50, 50 can only come from the reopened panel.
  eng::SceneObject& button = AddWidget(world, reopened, "StartBtn", {0, 1}, {0, 1}, {100, -100}, {100, 100});
  button.AddComponent<eng::UiImage>();
  button.AddComponent<eng::UiButton>();
  std::string reason;
  const std::optional<glm::vec2> point = locator.Locate("BeginPanel/StartBtn", reason);
  ASSERT_TRUE(point.has_value()) << reason;
  EXPECT_NEAR(point->x, 50.0f, 1e-3f);
  EXPECT_NEAR(point->y, 50.0f, 1e-3f);
}

// A player's tap on these would do nothing, so press-ui refuses them instead of reporting a tap.
struct NoTapCase {
  // Becomes part of the test's name, so it must be unique and use only letters, digits and
  // underscores.
  const char* label;
  // A plain function pointer, so the lambdas in the table cannot capture; they reach everything
  // through the two arguments.
  void (*change)(eng::World& rWorld, ShopUi& rUi);
  const char* reason;
  // Last and with a default, so a case names a path only when it is about another widget than the
  // start button.
  const char* path = "BeginPanel/StartBtn";
};

const NoTapCase kNoTapCases[] = {
    {"ScaledToZero",
     [](eng::World&, ShopUi& rUi) { rUi.button->GetTransform().SetLocalScale({0.0f, 1.0f, 1.0f}); },
     "'Canvas/BeginPanel/StartBtn' is collapsed: its rect covers no area on the screen (a scale or a size of 0)"},
    {"ParentScaledToZero",
     [](eng::World&, ShopUi& rUi) { rUi.panel->GetTransform().SetLocalScale({1.0f, 0.0f, 1.0f}); },
     "'Canvas/BeginPanel/StartBtn' is collapsed: its rect covers no area on the screen (a scale or a size of 0)"},
    {"SizeZero", [](eng::World&, ShopUi& rUi) { eng::UiRect::Of(*rUi.button)->SetSize({0.0f, 160.0f}); },
     "'Canvas/BeginPanel/StartBtn' is collapsed: its rect covers no area on the screen (a scale or a size of 0)"},
    {"NoRaycastTarget",
     [](eng::World&, ShopUi& rUi) { rUi.button->GetComponent<eng::UiImage>()->SetRaycastTarget(false); },
     "'Canvas/BeginPanel/StartBtn' does not catch a tap: nothing at its centre is a raycast target"},
    {"CoveredByALaterSibling",
     [](eng::World& rWorld, ShopUi& rUi) {
       // Stretched over the whole canvas and added after the panel, so it lies on top of the
       // button's centre.
       AddWidget(rWorld, *rUi.canvas, "Popup", {0, 0}, {1, 1}, {0, 0}, {0, 0}).AddComponent<eng::UiImage>();
     },
     "'Canvas/BeginPanel/StartBtn' is covered at its centre by 'Canvas/Popup', which would take the tap"},
    {"NothingListens",
     [](eng::World& rWorld, ShopUi& rUi) {
       // The image is hit by the tap, but neither it nor a parent has a button to receive it. This
       // differs from NoRaycastTarget, where nothing is hit at all.
       AddWidget(rWorld, *rUi.panel, "Title", {0, 1}, {0, 1}, {200, -100}, {300, 100}).AddComponent<eng::UiImage>();
     },
     "'Canvas/BeginPanel/Title' does not catch a tap: nothing at or above 'Canvas/BeginPanel/Title' (what its "
     "centre hits) listens for taps",
     "BeginPanel/Title"},
    {"NotInteractable",
     [](eng::World&, ShopUi& rUi) { rUi.button->GetComponent<eng::UiButton>()->SetInteractable(false); },
     "'Canvas/BeginPanel/StartBtn' is a button that is not interactable"},
};

// GoogleTest finds this by argument lookup and prints the label in failures instead of the
// struct's bytes.
void PrintTo(const NoTapCase& rCase, std::ostream* rOut) { *rOut << rCase.label; }

class WidgetThatCannotBeTapped : public WidgetLocatorTest, public ::testing::WithParamInterface<NoTapCase> {};

TEST_P(WidgetThatCannotBeTapped, IsRefusedWithTheReasonAndNothingIsTapped) {
  // Applied before both checks, so the locator and the script see the same altered UI.
  GetParam().change(world, ui);
  const std::string path = GetParam().path;
  EXPECT_EQ(Reason(path), GetParam().reason);
  const app::ScriptOutcome outcome = Run("press-ui " + path + "\nframes 2");
  ASSERT_EQ(outcome.end, app::EScriptEnd::Failed);
  // The runner puts the script position and the command in front of the locator's reason and
  // leaves the reason unchanged.
  EXPECT_EQ(outcome.error, "script.txt:1: press-ui " + path + ": " + GetParam().reason);
  // The refusal ends the script on its first line: press-ui ran no frame, and "frames 2" was not
  // reached.
  EXPECT_EQ(FrameCount(), 0);
  EXPECT_EQ(clicks, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, WidgetThatCannotBeTapped, ::testing::ValuesIn(kNoTapCases),
                         [](const auto& rInfo) { return std::string(rInfo.param.label); });

// What sits on a button (its label, which catches nothing, or an icon, which catches for it) is tapped
// like the button itself: the click reaches the button.
TEST_F(WidgetLocatorTest, PartsOfAButtonAreTappedAsTheButton) {
  eng::SceneObject& label = AddWidget(world, *ui.button, "Label", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  label.AddComponent<eng::UiText>().SetRaycastTarget(false);
  // Centred on the button, where the middle of the stretched label is as well, so both presses aim
  // at the same point and each must reach the button.
  AddWidget(world, *ui.button, "Icon", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {40, 40}).AddComponent<eng::UiImage>();
  const app::ScriptOutcome outcome = Run("frames 1\npress-ui BeginPanel/StartBtn/Label\npress-ui BeginPanel/StartBtn/Icon");
  ASSERT_EQ(outcome.end, app::EScriptEnd::Finished) << outcome.error;
  EXPECT_EQ(clicks, 2);
}

TEST_F(WidgetLocatorTest, PressUiClicksTheButtonAndWaitUntilSeesTheClick) {
  const app::ScriptOutcome outcome =
      Run("frames 1\npress-ui BeginPanel/StartBtn\nwait-until click path=BeginPanel/StartBtn timeout 0.1");
  ASSERT_EQ(outcome.end, app::EScriptEnd::Finished) << outcome.error;
  EXPECT_EQ(clicks, 1);
  // One frame comes from "frames 1"; the press and the wait for its click take the other two.
  EXPECT_EQ(FrameCount(), 3);
}

TEST_F(WidgetLocatorTest, PressUiOnAMissingWidgetStopsTheScript) {
  const app::ScriptOutcome outcome = Run("press-ui BeginPanel/StoreBtn\nframes 10");
  ASSERT_EQ(outcome.end, app::EScriptEnd::Failed);
  EXPECT_EQ(outcome.error,
            "script.txt:1: press-ui BeginPanel/StoreBtn: 'StoreBtn' below 'Canvas/BeginPanel' is missing");
  // The failed press stops the script, so none of the ten frames after it run.
  EXPECT_EQ(FrameCount(), 0);
  EXPECT_EQ(clicks, 0);
}

}  // namespace
}  // namespace apptest
