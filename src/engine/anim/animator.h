// The animator: plays an animator controller (animator_controller.h) on the objects below its own,
// writing their local position, rotation and scale once per frame in the Animate stage (after the
// frame hooks, before timed sequences and tweens, so a tween still overrides what it moves).
//
// Parameters are the controller's bools; SetBool takes effect at the animator's next update, where the
// transitions are checked before time advances. Each layer has its current state and, while it
// cross-fades, the pose it comes from (the previous state, still playing, or the pose where an
// interrupted cross-fade stood). The pose starts from the rest pose (each driven object's local values
// when the animator first found it) and each layer, in order, moves it toward its own by its weight:
// rotations by shortest-arc slerp, positions and scales linearly. Only values some clip keys are
// written, every frame; a value no active state keys goes back to its rest value.
// Paths are resolved once and kept as handles; a driven object that is gone is looked up again by its
// path, and a path that finds nothing is reported once (one error line naming the animator's object
// and the path) until it is found again. Clips named from a clip source (SetClipSource: a model's
// clips) are looked up when the animator next updates after the controller or the source changed.
// Updating allocates nothing once the animator has bound its paths (on its first update).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator_controller.h"
#include "engine/component.h"
#include "engine/handle.h"

namespace eng {

class World;

class Animator final : public Component {
 public:
  ~Animator() override;

  float speed = 1.0f;  // scales every layer's play time

  // --- definition ---
  // A linked controller (LinkController); an unlinked one is refused with an error line. Resets the
  // parameters, weights and states to the controller's defaults.
  bool SetController(std::shared_ptr<const AnimatorController> rController);
  // Links a controller built in code, then sets it; a problem is one error line naming this object.
  bool SetController(AnimatorController rController);
  const std::shared_ptr<const AnimatorController>& Controller() const { return mController; }
  // The clips states name with `sourceClip` (a model's node animations).
  void SetClipSource(std::shared_ptr<const std::vector<AnimationClip>> rClips);

  // --- parameters and layers (an unknown name or index logs one error line and changes nothing) ---
  bool SetBool(std::string_view rName, bool rValue);
  bool GetBool(std::string_view rName) const;
  bool HasParameter(std::string_view rName) const;
  int LayerCount() const { return static_cast<int>(mLayers.size()); }
  // Clamped to 0..1; takes effect at once.
  bool SetLayerWeight(int rLayer, float rWeight);
  float LayerWeight(int rLayer) const;

  // --- play state ---
  // The state a layer plays or cross-fades into; empty for a bad index or without a controller.
  std::string_view CurrentState(int rLayer) const;
  bool IsInTransition(int rLayer) const;
  // How far the current cross-fade has come, 0..1 (1 when not cross-fading).
  float TransitionProgress(int rLayer) const;
  // Plays of the current state's clip so far (1.5: one and a half times its length).
  float NormalizedTime(int rLayer) const;

  // One update of rDelta scaled seconds (the AnimatorUpdater calls it; tests and tools may too).
  void Advance(float rDelta);

 protected:
  void OnActivated() override;
  void OnDeactivated() override;

 private:
  struct CurveBinding {
    int channel = 0;
    const AnimationCurve* curve = nullptr;
  };
  struct StateBinding {
    const AnimationClip* clip = nullptr;
    float length = 1.0f;  // the clip's length, or 1 s without one
    std::vector<CurveBinding> curves;
  };
  struct Channel {
    int path = 0;
    EAnimProperty property = EAnimProperty::Position;
    glm::vec4 rest{0.0f};
  };
  struct DrivenPath {
    std::string path;
    Ref<SceneObject> object;
    bool reported = false;
  };
  // One side of a cross-fade: a value per channel and how much of it the side covers (0..1).
  struct Side {
    std::vector<glm::vec4> value;
    std::vector<float> cover;
  };
  struct LayerRun {
    float weight = 1.0f;
    int state = 0;
    float time = 0.0f;  // seconds into the clip (wrapped when it loops)
    int loops = 0;
    bool fading = false;
    bool fromSnapshot = false;
    int fromState = 0;
    float fromTime = 0.0f;
    int fromLoops = 0;
    float fadeElapsed = 0.0f;
    float fadeLength = 0.0f;
    Side snapshot;
    std::vector<uint8_t> masked;  // per channel: this layer drives it
  };

  const AnimatorLayer* LayerDef(int rLayer) const;
  bool CheckLayer(int rLayer, std::string_view rWhat) const;
  void ResetRuns();
  void Bind();
  void ResolvePath(DrivenPath& rPath, int rIndex);
  void CheckTransitions(int rLayer);
  void StartTransition(int rLayer, const AnimatorTransition& rTransition);
  void AdvanceLayer(int rLayer, float rDelta);
  float StateLength(int rLayer, int rState) const;
  float PlayedTimes(int rLayer, int rState, float rTime, int rLoops) const;
  void StepTime(int rLayer, int rState, float rDelta, float& rTime, int& rLoops) const;
  void SampleState(int rLayer, int rState, float rTime, Side& rOut) const;
  // The layer's own pose (both sides of a cross-fade combined) into rOut.
  void LayerPose(int rLayer, Side& rOut);
  void ApplyPose();

  std::shared_ptr<const AnimatorController> mController;
  std::shared_ptr<const std::vector<AnimationClip>> mClipSource;
  std::vector<uint8_t> mValues;  // per parameter
  std::vector<LayerRun> mLayers;

  // Bound by Bind(): rebuilt when the controller or the clip source changes.
  bool mBound = false;
  std::vector<DrivenPath> mPaths;
  std::vector<Channel> mChannels;
  std::vector<std::vector<StateBinding>> mStates;  // per layer, per state
  std::vector<glm::vec4> mPose;
  Side mSideA;
  Side mSideB;
  Side mSideC;

  World* mRegisteredWith = nullptr;
};

}  // namespace eng
