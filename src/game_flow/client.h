// Client: the customer on a client template in the shop. When it first becomes active it takes the
// level-table row of the current level counter (mCurIndex = CurGameLevel mod MaxGameLevel) and shows
// that row's outfit in `modelSprite` (the picture on the parcel it takes home). The home stage drives
// it: WalkToTarget (1.0 s, linear, "Walk" on), Idle ("Clap", "Walk", "Hold" off), Clap, Hold (a timed
// sequence: "Hold" on and "Clap" off, 0.4 s later the parcel `box` appears and grows to full size in
// 0.2 s), OpenLowerMask (animator layer 1 to weight 1: the legs walk while the arms keep holding) and
// ShowTargetStyle (the thought bubble from the `idea` template at `ideaPos`, a scene root of its own,
// taken away again by DismissTargetStyle).
// WalkToTarget and Clap work before the first-active step, in the frame the client is created.
// Template fields left unset are reported once (one line naming the client) and their part skipped.
#pragma once

#include <functional>

#include "engine/assets/field_codec.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/sequence.h"

#include "engine/anim/animator.h"
#include "engine/scene3d/sprite_renderer.h"

class Client final : public eng::Component {
 public:
  static constexpr float kWalkSeconds = 1.0f;
  static constexpr float kHoldBoxDelaySeconds = 0.4f;
  static constexpr float kBoxGrowSeconds = 0.2f;
  static constexpr int kLowerMaskLayer = 1;

  eng::Ref<eng::SceneObject> ideaPos;        // where the bubble appears (position and rotation)
  eng::TemplateRef idea;                     // the bubble template (an Idea at its root)
  eng::Ref<eng::SceneObject> box;            // the parcel it holds after the hand-over; starts inactive
  eng::Ref<eng::SpriteRenderer> modelSprite; // shows the level's target outfit

  // The level-table row of this client's level (set when it first becomes active).
  int CurIndex() const { return mCurIndex; }
  eng::Animator* GetAnimator() const { return mAnimator.Get(); }

  void ShowTargetStyle();
  // Takes the bubble of ShowTargetStyle away (a leaving client's wish goes with it).
  void DismissTargetStyle();
  // rOnArrived runs when the walk has reached the target (not if the client is gone by then).
  void WalkToTarget(eng::SceneObject& rTarget, std::function<void()> rOnArrived = {});
  void Idle();
  void Clap();
  // Run it on the home manager: StartSequence(client.Hold()).
  eng::Sequence Hold();
  void OpenLowerMask();

 protected:
  void OnFirstActive() override;

 private:
  static eng::Sequence HoldSteps(eng::Ref<Client> rClient);
  eng::Animator* FetchAnimator();
  void SetBool(const char* rName, bool rValue);

  eng::Ref<eng::Animator> mAnimator;
  eng::Ref<eng::SceneObject> mBubble;
  int mCurIndex = 0;
};
