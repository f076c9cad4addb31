// The built-in player of --autoplay: it plays the game through the same taps a person makes, queued
// on the frame driver (pointer down in one frame, up in the next, each traced as `press {x, y}`).
// After every frame it looks at what the screen shows and, when the game waits for a press, makes one:
//   in the shop (status Begin), once the client has arrived, it taps the begin panel's start button;
//   every kStoreEveryLevels completed levels it first visits the store: the shop's store button, a
//   random unlock when the coins allow (swiping on to a sub-page that still has a locked skin when
//   the shown one has none), then the close button, each tapped once it stands still; one line per
//   visit goes to rOut (the day, what it bought, the coins left);
//   in a level, once the transition mask is gone and the play state is back to Normal, it first looks
//   at the paper (a point of the paper no cloth covers) and taps again to look back, then follows the
//   plan of autoplay_plan.h: every open piece that cannot stay (it lies under a piece opened before
//   it, or over one that is not open in time) comes back off, the last opened first, then the closed
//   pieces are spread lowest first until the level finishes. It plans again after every tap, so it
//   finishes from any state the level is in, however many pieces went on out of order.
// A roll is tapped at the screen point of its collider's centre when the game's own pick ray through
// that point meets that roll first and no UI widget lies there; otherwise at the first of its
// collider's vertices that passes the same test. It never reaches into the game's state to act: what
// it reads (rolls, their HigherClothes, the open list, the play state, the coins, the store's page)
// only chooses where to tap.
// One line per completed level goes to rOut: the level, its taps, its game time and wall time.
// With rLevels it asks the run to quit (exit 0) after that many completed levels. It stops the run
// with exit 1 and one error line when a level was refused, when a level cannot be finished by taps
// (fewer usable rolls than clothAmount, a layering that loops), or when for kStallSeconds of game time
// nothing it knows how to press has appeared.
// It is one of the World's systems (late-frame stage); the driver, control and stream must outlive it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/input.h"
#include "engine/world_system.h"

namespace eng {
class HeadlessDriver;
}
class ClothRoll;
class PlayerController;

namespace app {

class RunControl;

class AutoPlayer final : public eng::WorldSystem {
 public:
  // Game seconds without anything to press before the player gives up.
  static constexpr double kStallSeconds = 30.0;
  // Frames to let a tap land (down, up) and the game answer it before looking again.
  static constexpr int kFramesAfterTap = 3;
  // A store visit in the shop after every this many completed levels.
  static constexpr int kStoreEveryLevels = 3;

  AutoPlayer(eng::World& rWorld, eng::HeadlessDriver& rDriver, RunControl& rControl, std::ostream& rOut,
             std::optional<int> rLevels);

  eng::FrameStageMask Stages() const override { return eng::StageBit(eng::EFrameStage::LateFrame); }
  void RunStage(eng::EFrameStage rStage, float rDelta) override;

  int CompletedLevels() const { return mCompleted; }

 private:
  struct LevelRun {
    int level = 0;  // one-based, as the game names it
    int presses = 0;
    double startTime = 0.0;
    std::chrono::steady_clock::time_point startWall;
    bool lookedAtPaper = false;
    int paperLooks = 0;  // looks that found no free point of the paper
    int rollPresses = 0;  // taps on rolls (bounded, so a level the taps cannot finish ends)
  };
  static constexpr int kPaperLooks = 30;
  struct StoreVisit {
    int completed = 0;   // completed levels when the store opened
    int day = 0;         // the shop's day, as the summary names it
    int moneyAtEntry = 0;
    int swipes = 0;
    bool bought = false;
    bool reported = false;
  };

  // One look at the screen; true when it tapped.
  bool Think();
  bool PlayLevel(PlayerController& rController);
  bool PlayShop();
  bool PlayStore();
  // The hand-over's panels: the prize when it is offered, else the bonus after odd levels and the
  // plain reward after even ones, then the prize card's collect button.
  bool PlayReward();
  // The roll to tap next, or nullptr when none is left to open (rWhy says so when the level is stuck).
  ClothRoll* ChooseRoll(const PlayerController& rController, std::string& rWhy);
  // A screen point (top-left pixels) where a tap reaches the roll, or nothing.
  std::optional<glm::vec2> PointOnRoll(const ClothRoll& rRoll) const;
  std::optional<glm::vec2> PointOnPaper() const;
  std::optional<glm::vec2> FreePoint() const;
  // The widget's tap point when it is where it was at the last look (a panel that slides in is
  // tapped once it has come to rest), else nothing.
  std::optional<glm::vec2> SteadyPoint(const char* rPath);
  void Tap(glm::vec2 rTopLeft);
  // A left swipe over the widget (down, four moves, up: one event a frame).
  void SwipeLeft(glm::vec2 rTopLeft, float rDistance);
  void EndLevel();
  void Fail(const std::string& rWhy);

  eng::HeadlessDriver& mDriver;
  RunControl& mControl;
  std::ostream& mOut;
  std::optional<int> mLevels;
  std::optional<LevelRun> mLevel;
  std::optional<StoreVisit> mStore;
  int mStoreVisitedAt = -1;  // completed levels at the last visit
  std::string mAimPath;      // the widget and point of the last look, for SteadyPoint
  glm::vec2 mAimPoint{0.0f};
  std::vector<eng::PointerEvent> mGesture;  // events still to send, one a frame
  int mCompleted = 0;
  int64_t mWaitUntilFrame = 0;
  double mLastProgress = 0.0;  // game time of the last tap or finished level
  std::string mWaitingFor;     // why the last look found nothing to tap, when it knows
  glm::vec3 mCameraPosition{0.0f};
  bool mCameraSeen = false;
  bool mDone = false;
};

}  // namespace app
