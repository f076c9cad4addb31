// press-ui's locator over the engine's widgets, and press-ui through the runner onto a real button.
#include "app/widget_locator.h"

#include <gtest/gtest.h>

#include <string>

#include "runner_fixture.h"
#include "shop_ui.h"

namespace apptest {
namespace {

class WidgetLocatorTest : public RunnerTest {
 protected:
  WidgetLocatorTest() : locator(world) {
    ui = BuildShopUi(world, clicks);
    hooks.widgets = &locator;
  }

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
  world.SetScreenSize({1080.0f, 1920.0f});
  std::string reason;
  const std::optional<glm::vec2> point = locator.Locate("BeginPanel/StartBtn", reason);
  ASSERT_TRUE(point.has_value()) << reason;
  EXPECT_NEAR(point->x, 540.0f, 1e-3f);
  EXPECT_NEAR(point->y, 1920.0f - 240.0f, 1e-3f);
}

TEST_F(WidgetLocatorTest, SaysWhyAPathNamesNoActiveWidget) {
  EXPECT_EQ(Reason("BeginPanel/Nope"), "'Nope' below 'Canvas/BeginPanel' is missing");
  ui.button->SetActive(false);
  EXPECT_EQ(Reason("BeginPanel/StartBtn"), "'StartBtn' below 'Canvas/BeginPanel' is not active");
  world.CreateObject("Plain", ui.panel);
  EXPECT_EQ(Reason("BeginPanel/Plain"), "'Canvas/BeginPanel/Plain' is not a UI widget (it has no rect)");
  ui.canvas->SetActive(false);
  EXPECT_EQ(Reason("BeginPanel/StartBtn"), "there is no active UI root 'Canvas'");
}

TEST_F(WidgetLocatorTest, TakesTheActiveOneOfTwoPanelsWithTheSameName) {
  // A closing panel and the newly opened one share the table's name for a frame.
  ui.panel->SetActive(false);
  eng::SceneObject& reopened = AddWidget(world, *ui.canvas, "BeginPanel", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  AddWidget(world, reopened, "StartBtn", {0, 1}, {0, 1}, {100, -100}, {100, 100});
  std::string reason;
  const std::optional<glm::vec2> point = locator.Locate("BeginPanel/StartBtn", reason);
  ASSERT_TRUE(point.has_value()) << reason;
  EXPECT_NEAR(point->x, 50.0f, 1e-3f);
  EXPECT_NEAR(point->y, 50.0f, 1e-3f);
}

TEST_F(WidgetLocatorTest, PressUiClicksTheButtonAndWaitUntilSeesTheClick) {
  const app::ScriptOutcome outcome =
      Run("frames 1\npress-ui BeginPanel/StartBtn\nwait-until click path=BeginPanel/StartBtn timeout 0.1");
  ASSERT_EQ(outcome.end, app::EScriptEnd::Finished) << outcome.error;
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(FrameCount(), 3);
}

TEST_F(WidgetLocatorTest, PressUiOnAMissingWidgetStopsTheScript) {
  const app::ScriptOutcome outcome = Run("press-ui BeginPanel/StoreBtn\nframes 10");
  ASSERT_EQ(outcome.end, app::EScriptEnd::Failed);
  EXPECT_EQ(outcome.error,
            "script.txt:1: press-ui BeginPanel/StoreBtn: 'StoreBtn' below 'Canvas/BeginPanel' is missing");
  EXPECT_EQ(FrameCount(), 0);
  EXPECT_EQ(clicks, 0);
}

}  // namespace
}  // namespace apptest
