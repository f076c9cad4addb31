// Tweens on widgets, stepped frame by frame: anchored-position slides, world-position flights of a
// widget, and slider values.
#include <gtest/gtest.h>

#include "ui_test_fixture.h"

namespace enginetest {
namespace {

// Steps tweens by counted frames, 60 to the second, and compares widgets with values worked out
// for that moment. Slides write the anchored position and flights write the Transform, yet both
// must leave the two in agreement. Linear easing is set wherever a value is checked halfway.
class UiTween : public UiTest {
 protected:
  // Starts out of sight: the pivot is the bottom edge at -2000, so the top is at -200, below the
  // screen.
  eng::UiRect& Board() { return RectOf(Widget("Main", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, -2000}, {1000, 1800}})); }
};

TEST_F(UiTween, AnchoredPositionSlidesOverItsDuration) {
  eng::UiRect& board = Board();
  bool done = false;
  eng::TweenAnchoredPosition(board, {0, 955}, 0.5f).SetEase(eng::EEase::Linear).OnComplete([&done] { done = true; });
  Frames(15);  // 0.25 s
  EXPECT_NEAR(board.AnchoredPosition().y, -2000.0f + 2955.0f * 0.5f, 1e-2f);
  EXPECT_NEAR(board.GetTransform().Position().y, (-2000.0f + 2955.0f * 0.5f) * 0.5f, 1e-2f);  // the Transform follows
  Frames(15);
  EXPECT_TRUE(done);
  // Compared exactly, so the last step must land on the target itself.
  EXPECT_EQ(board.AnchoredPosition(), glm::vec2(0, 955));
}

TEST_F(UiTween, AnchoredYLeavesXToOthers) {
  eng::UiRect& board = Board();
  eng::TweenAnchoredPositionY(board, 0, 1.0f).SetEase(eng::EEase::Linear);
  Frames(30);
  // Writes the current y back unchanged, so only x differs; a tween that wrote both axes would
  // reset the 120.
  board.SetAnchoredPosition({120, board.AnchoredPosition().y});
  Frames(30);
  EXPECT_EQ(board.AnchoredPosition(), glm::vec2(120, 0));
}

TEST_F(UiTween, WorldPositionFlightOfAWidgetIsItsAnchoredPosition) {
  eng::UiRect& coin = RectOf(Widget("Coin", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {40, 40}}));
  eng::UiRect& counter = RectOf(Widget("Money", {{0, 1}, {0, 1}, {0, 1}, {20, -20}, {200, 80}}));
  // The target is read once, here: the counter's top-left pivot, (10, 950) px.
  eng::TweenMove(coin.Owner(), counter.GetTransform().Position(), 0.4f);
  // 25 frames are about 0.417 s, just past the end.
  Frames(25);
  EXPECT_NEAR(coin.ScreenCenter().x, counter.GetTransform().Position().x, 1e-3f);
  EXPECT_NEAR(coin.AnchoredPosition().x, 20.0f - 540.0f, 1e-2f);  // the counter's pivot, in the canvas
  EXPECT_NEAR(coin.AnchoredPosition().y, 960.0f - 20.0f, 1e-2f);
  // And it stays there through a change of screen, anchored like any widget.
  world.SetScreenSize({1080, 1920});
  Frame();
  // The scale is now 1, so this is 20 px.
  EXPECT_NEAR(coin.ScreenCenter().x, 540.0f + (20.0f - 540.0f), 1e-2f);
}

TEST_F(UiTween, DestroyedWidgetEndsItsTweenQuietly) {
  eng::UiRect& board = Board();
  eng::TweenBuilder slide = eng::TweenAnchoredPosition(board, {0, 955}, 0.5f);
  Frames(5);
  world.Destroy(board.Owner());
  // Runs well past the planned end; the board reference is dead by now, and only the tween handle
  // is used.
  Frames(40);
  EXPECT_FALSE(slide.IsRunning());
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

TEST_F(UiTween, SliderValueSweepsBackAndForthSilently) {
  eng::SceneObject& bar = Widget("Bar", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 40}});
  auto& slider = bar.AddComponent<eng::UiSlider>();
  int calls = 0;
  slider.AddChangeListener([&calls](float) { ++calls; });
  eng::TweenSliderValue(slider, 1.0f, 0.5f).SetEase(eng::EEase::Linear).SetLoops(-1, eng::ELoop::Yoyo);
  Frames(15);
  EXPECT_NEAR(slider.Value(), 0.5f, 1e-4f);
  Frames(30);  // 0.75 s: on the way back
  EXPECT_NEAR(slider.Value(), 0.5f, 1e-4f);
  // The tween changes the value without telling the listeners.
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace enginetest
