// PlayerController: the level scene's singleton that turns presses into play. In Normal a press casts
// the pick ray (main camera through the pointer, 1000 units, nearest hit) against the layer "Cloth":
// a closed roll spreads and joins the open list, an open roll rolls back if the layering rule allows
// (cloth_layering.h); then the same press is cast against "Paper", which moves the camera in (Focus).
// In Focus a press only moves the camera back. On a touch screen a first touch over the UI does
// nothing. When a spread has settled and enough rolls (the level table's clothAmount) lie open in
// layering order, FinishStep runs: input stops, the simulation is switched off, the cover and the body
// glide into place, the effect plays, and 2 s after the last spread settled the game manager hears
// GameComplete.
//
// One roll moves at a time. A press that spreads a roll and also meets the paper leaves the state in
// Focus while the roll moves; the press that ends Focus returns to Normal, but cloth presses wait
// until the moving roll has ended (the paper can still be looked at). A roll ending while the player
// looks at the paper leaves the state in Focus. FinishStep runs at most once per level, so the game
// manager hears GameComplete once.
//
// The level is checked on the controller's first frame, after every object of the scene has had its
// first-active hook: the main camera, the camera manager with its focus point, the solver, cover, body
// and effect, the level manager and a level table of 30 rows, every "Cloth" collider on a roll, every
// roll whole. Each fault is one error line naming the object and what is missing; the level then takes
// no input (state None) and the game manager returns the player to the shop.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cloth_gameplay/play_state.h"
#include "engine/cloth/cloth_components.h"
#include "engine/handle.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/physics.h"
#include "engine/sequence.h"
#include "game_flow/singleton_mono.h"

class ClothRoll;

class PlayerController final : public Singleton_Mono<PlayerController> {
 public:
  static constexpr float kPickDistance = 1000.0f;
  static constexpr float kCoverHeight = 0.237f;
  static constexpr float kBodyHeight = 0.0f;

  // Level data.
  eng::Ref<eng::ClothSolver> simSolver;  // switched off when the level finishes
  eng::Ref<eng::SceneObject> cover;      // glides to height 0.237 in the finish
  eng::Ref<eng::SceneObject> body;       // glides to height 0 in the finish
  eng::Ref<eng::ParticleSystem> effect;  // plays in the finish

  EPlayState CurState() const { return mCurState; }
  // Sets the state; a change is traced as `play_state {state}`.
  void SetCurState(EPlayState rState);
  // The open rolls in the order they were opened.
  std::span<const eng::Ref<ClothRoll>> AlreadySpreadClothes() const { return mAlreadySpreadClothes; }

  // The cloth and paper tests of the current press (the pointer's position this frame).
  void DetectCloth();
  void DetectPaper();
  // Enough rolls open, in layering order. Asked at the end of each spread.
  bool CheckFinish() const;
  // The number of rolls the current level needs open, from the level manager's table; none when the
  // level manager or its row is missing.
  std::optional<int> ClothAmount() const;
  // The finish, at once, without CheckFinish (a debug control may call it).
  void FinishDIY();
  bool FinishStarted() const { return mFinishStarted; }
  // The level failed its check on the first frame (and takes no input).
  bool IsRefused() const { return mRefused; }
  // The roll whose spread or roll-back is under way, or none.
  ClothRoll* MovingRoll() const;

  // A roll's sequence has ended (the roll calls these).
  void OnRollSpreadEnded(ClothRoll& rRoll);
  void OnRollShrinkEnded(ClothRoll& rRoll);

 protected:
  void OnFrame() override;

 private:
  // Starts FinishStep unless it ran already in this level.
  void StartFinish();
  eng::Sequence FinishStep();
  std::optional<eng::RaycastHit> Pick(const char* rLayer) const;
  // The rolls of the open list that still live, in order.
  std::vector<const ClothRoll*> OpenRolls() const;
  void CheckLevel();
  // After a roll's sequence: Normal again, unless the player is looking at the paper.
  void BackToPlay();

  EPlayState mCurState = EPlayState::Normal;
  std::vector<eng::Ref<ClothRoll>> mAlreadySpreadClothes;
  eng::Ref<ClothRoll> mMovingRoll;
  bool mChecked = false;
  bool mRefused = false;
  bool mFinishStarted = false;
};
