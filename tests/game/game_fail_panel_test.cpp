// The fail panel's entrance, stepped frame by frame: the title at once, the skip button 0.4 s and the
// retry button 2.4 s after the opening, each 0.3 s long (the buttons overshoot, out-back); a second
// open starts the entrance over; the buttons need the game manager.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "panel_test_fixture.h"
#include "screens/view_game_fail_panel.h"

namespace gametest {
namespace {

constexpr double kFrame = 1.0 / 60.0;

struct PopTrack {
  const char* path;
  double startsAt;   // seconds after the opening
  bool overshoots;   // out-back passes beyond 1 on its way
  double firstMove = -1.0;
  double settledAt = -1.0;
  float peak = 0.0f;
};

class GameFailPanelTest : public PanelTest {
 protected:
  float ScaleOf(const char* rPath) { return Widget(rPath).GetTransform().LocalScale().x; }

  // Steps frames up to rUntil seconds after rOpenedAt and fills in when each widget moved and settled.
  void Track(std::vector<PopTrack>& rTracks, double rOpenedAt, double rUntil) {
    while (world.GetTime().time - rOpenedAt < rUntil) {
      Frame();
      const double now = world.GetTime().time - rOpenedAt;
      for (PopTrack& track : rTracks) {
        const float scale = ScaleOf(track.path);
        track.peak = std::max(track.peak, scale);
        if (scale > 0.0f && track.firstMove < 0.0) track.firstMove = now;
        if (scale == 1.0f && track.settledAt < 0.0) track.settledAt = now;
        if (scale != 1.0f) track.settledAt = -1.0;
      }
    }
  }
};

TEST_F(GameFailPanelTest, EntranceTimeline) {
  ViewGameFailPanel* panel = OpenPanel<ViewGameFailPanel>("GameFailPanel");
  ASSERT_NE(panel, nullptr);
  const double openedAt = world.GetTime().time;
  std::vector<PopTrack> tracks = {{"GameFailPanel/Title", 0.0, false},
                                  {"GameFailPanel/SkipBtn", 0.4, true},
                                  {"GameFailPanel/RetryBtn", 2.4, true}};
  for (const PopTrack& track : tracks) EXPECT_EQ(ScaleOf(track.path), 0.0f) << track.path;
  Track(tracks, openedAt, 3.2);
  for (const PopTrack& track : tracks) {
    SCOPED_TRACE(track.path);
    // A wait resumes in the first frame that reaches its end, and the tween moves in that frame.
    EXPECT_GE(track.firstMove, track.startsAt);
    EXPECT_LE(track.firstMove, track.startsAt + kFrame + 1e-6);
    EXPECT_NEAR(track.settledAt, track.startsAt + 0.3, 2 * kFrame);
    if (track.overshoots) {
      EXPECT_GT(track.peak, 1.05f);
    } else {
      EXPECT_EQ(track.peak, 1.0f);
    }
  }
  // Both buttons are pressable once grown.
  EXPECT_EQ(Widget("GameFailPanel/SkipBtn").GetComponent<eng::UiButton>()->ClickListenerCount(), 1);
  EXPECT_EQ(Widget("GameFailPanel/RetryBtn").GetComponent<eng::UiButton>()->ClickListenerCount(), 1);
}

TEST_F(GameFailPanelTest, OpeningAgainStartsTheEntranceOver) {
  ASSERT_NE(OpenPanel<ViewGameFailPanel>("GameFailPanel"), nullptr);
  RunSeconds(1.0);
  ASSERT_EQ(ScaleOf("GameFailPanel/SkipBtn"), 1.0f);
  ASSERT_NE(Controller().OpenView("GameFailPanel", true), nullptr);
  const double reopenedAt = world.GetTime().time;
  EXPECT_EQ(ScaleOf("GameFailPanel/SkipBtn"), 0.0f);
  // The first entrance would have grown the retry button 2.4 s after the first opening.
  std::vector<PopTrack> tracks = {{"GameFailPanel/RetryBtn", 2.4, true}};
  Track(tracks, reopenedAt, 3.0);
  EXPECT_GE(tracks[0].firstMove, 2.4);
  EXPECT_LE(tracks[0].firstMove, 2.4 + kFrame + 1e-6);
}

TEST_F(GameFailPanelTest, SkipWithoutAGameManagerSavesNothing) {
  prefs.SetInt("GameLevel", 4);
  ViewGameFailPanel* panel = OpenPanel<ViewGameFailPanel>("GameFailPanel");
  ASSERT_NE(panel, nullptr);
  RunSeconds(0.8);
  ASSERT_TRUE(Tap("GameFailPanel/SkipBtn"));
  EXPECT_TRUE(log.Contains("GameFailPanel: no game manager to load the level", eng::ELogLevel::Error));
  EXPECT_EQ(prefs.GetInt("GameLevel"), 4);
  EXPECT_TRUE(IsViewOpen("GameFailPanel"));
}

}  // namespace
}  // namespace gametest
