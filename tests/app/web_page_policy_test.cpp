// The browser page's rules as pure functions (the web driver follows them; its own build runs only
// in a browser): the canvas buffer from CSS size and pixel ratio, CSS points to engine pixels, finger
// ids, and the frame clock across a hidden spell.
#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/web/page_policy.h"

namespace {

using eng::web::BufferForCss;
using eng::web::BufferSize;
using eng::web::CssToEngine;

TEST(WebPagePolicy, TheBufferIsTheCssSizeTimesThePixelRatioInWholePixels) {
  struct Case {
    const char* name;
    double width, height, ratio;
    int bufferWidth, bufferHeight;
  };
  const std::vector<Case> cases = {
      {"a phone at 3x", 390, 844, 3.0, 1170, 2532},
      {"a desktop column at 1x", 607.5, 1080, 1.0, 608, 1080},
      {"a fractional ratio rounds", 411.4, 731.4, 2.625, 1080, 1920},
      {"no ratio counts as 1", 360, 640, 0.0, 360, 640},
      {"a hidden canvas is still 1x1", 0, 0, 2.0, 1, 1},
      {"a negative size is 1x1", -5, -5, 1.0, 1, 1},
      {"past any screen is capped", 100000, 50, 1.0, 16384, 50},
  };
  for (const Case& c : cases) {
    const BufferSize buffer = BufferForCss(c.width, c.height, c.ratio);
    EXPECT_EQ(buffer.width, c.bufferWidth) << c.name;
    EXPECT_EQ(buffer.height, c.bufferHeight) << c.name;
  }
}

TEST(WebPagePolicy, CssPointsBecomeBufferPixelsFromTheBottomLeft) {
  struct Case {
    const char* name;
    double x, y;
    float engineX, engineY;
  };
  // A 360x640 CSS canvas with a 720x1280 buffer (a device pixel ratio of 2).
  const BufferSize buffer{720, 1280};
  const std::vector<Case> cases = {
      {"top-left corner", 0, 0, 0, 1280},
      {"bottom-right corner", 360, 640, 720, 0},
      {"the middle", 180, 320, 360, 640},
      {"the start button's point", 180, 556.667, 360, 1280 - 1113.334f},
      {"left of the canvas (a drag that left it)", -10, 320, -20, 640},
  };
  for (const Case& c : cases) {
    const glm::vec2 at = CssToEngine(c.x, c.y, 360, 640, buffer);
    EXPECT_NEAR(at.x, c.engineX, 1e-2f) << c.name;
    EXPECT_NEAR(at.y, c.engineY, 1e-2f) << c.name;
  }
  // The buffer's rounding is followed on each axis, not the nominal ratio: 607.5 CSS px over 608 pixels.
  const glm::vec2 right = CssToEngine(607.5, 0, 607.5, 1080, BufferSize{608, 1080});
  EXPECT_FLOAT_EQ(right.x, 608.0f);
}

TEST(WebPagePolicy, EachFingerHoldsTheLowestFreeIdWhileItIsDown) {
  eng::web::FingerSlots fingers;
  EXPECT_EQ(fingers.Claim(917), 0);  // browsers' identifiers are any numbers
  EXPECT_EQ(fingers.Claim(44), 1);
  EXPECT_EQ(fingers.Claim(917), 0) << "a finger already down keeps its id";
  EXPECT_EQ(fingers.Find(44), 1);
  EXPECT_EQ(fingers.Release(917), 0);
  EXPECT_EQ(fingers.Find(917), -1);
  EXPECT_EQ(fingers.Release(917), -1) << "a finger that is not down has nothing to free";
  EXPECT_EQ(fingers.Claim(5), 0) << "the first free id goes to the next finger";
  EXPECT_EQ(fingers.Claim(6), 2);
  EXPECT_EQ(fingers.Down(), 3);
}

TEST(WebPagePolicy, TheFrameClockLeavesOutTheFirstFrameAndTheHiddenTime) {
  eng::web::FrameClock clock;
  EXPECT_FLOAT_EQ(clock.Tick(1000.0), 0.0f) << "the first frame has no delta";
  EXPECT_NEAR(clock.Tick(1016.7), 0.0167f, 1e-5f);
  EXPECT_NEAR(clock.Tick(1050.0), 0.0333f, 1e-5f);
  clock.Restart();  // the page was hidden for a minute
  EXPECT_FLOAT_EQ(clock.Tick(61050.0), 0.0f);
  EXPECT_NEAR(clock.Tick(61066.7), 0.0167f, 1e-5f);
  EXPECT_FLOAT_EQ(clock.Tick(61000.0), 0.0f) << "a clock that went back counts as no time";
}

}  // namespace
