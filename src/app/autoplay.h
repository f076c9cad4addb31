// The built-in player of --autoplay: it plays the game through the same taps a person makes, queued
// on the frame driver (pointer down in one frame, up in the next, each traced as `press {x, y}`).
// After every frame it looks at what the screen shows and, when the game waits for a press, makes one:
//   in the shop (status Begin) it taps the begin panel's start button at its screen point;
//   in a level, once the transition mask is gone and the play state is back to Normal, it first looks
//   at the paper (a point of the paper no cloth covers) and taps again to look back, then spreads the
//   rolls one by one, the lowest first (a roll no closed roll lies under, by HigherClothes), until the
//   level table's clothAmount lie open; a piece that was opened too early (the open list is not in
//   layering order, or every closed roll lies above an open one) is rolled back, last opened first.
// A roll is tapped at the screen point of its collider's centre when the game's own pick ray through
// that point meets that roll first and no UI widget lies there; otherwise at the first of its
// collider's vertices that passes the same test. It never reaches into the game's state to act: what
// it reads (rolls, their HigherClothes, the open list, the play state) only chooses where to tap.
// One line per completed level goes to rOut: the level, its taps, its game time and wall time.
// With rLevels it asks the run to quit (exit 0) after that many completed levels. It stops the run
// with exit 1 and one error line when a level was refused, when a level cannot be finished by taps
// (fewer usable rolls than clothAmount), or when for kStallSeconds of game time nothing it knows how
// to press has appeared (in this build the shop's reward panel is not one of them).
// It is one of the World's systems (late-frame stage); the driver, control and stream must outlive it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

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
    int takenBack = 0;   // roll-backs chosen (bounded, so a level whose layering loops ends)
  };
  static constexpr int kPaperLooks = 30;

  // One look at the screen; true when it tapped.
  bool Think();
  bool PlayLevel(PlayerController& rController);
  bool PlayShop();
  // The hand-over's panels: the prize when it is offered, else the bonus after odd levels and the
  // plain reward after even ones, then the prize card's collect button.
  bool PlayReward();
  // The roll to tap next, or nullptr when none is left to open (rWhy says so when the level is stuck).
  ClothRoll* ChooseRoll(const PlayerController& rController, std::string& rWhy);
  // A screen point (top-left pixels) where a tap reaches the roll, or nothing.
  std::optional<glm::vec2> PointOnRoll(const ClothRoll& rRoll) const;
  std::optional<glm::vec2> PointOnPaper() const;
  std::optional<glm::vec2> FreePoint() const;
  void Tap(glm::vec2 rTopLeft);
  void EndLevel();
  void Fail(const std::string& rWhy);

  eng::HeadlessDriver& mDriver;
  RunControl& mControl;
  std::ostream& mOut;
  std::optional<int> mLevels;
  std::optional<LevelRun> mLevel;
  int mCompleted = 0;
  int64_t mWaitUntilFrame = 0;
  double mLastProgress = 0.0;  // game time of the last tap or finished level
  std::string mWaitingFor;     // why the last look found nothing to tap, when it knows
  glm::vec3 mCameraPosition{0.0f};
  bool mCameraSeen = false;
  bool mDone = false;
};

}  // namespace app
