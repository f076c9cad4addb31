// What an animator plays: bool parameters, and layers of states joined by transitions. Plain data,
// written in a document (the animator's "controller", inline or as a resources path) or built in code,
// then linked once (names checked, indices filled) and shared, never changed, by every animator that
// plays it; an animator keeps its own parameter values, weights and play state.
//   state       plays one clip: given here (inline or loaded by resources path), or named from the
//               animator's clip source (the clips of a model, set by code), or none (an empty state
//               that holds what the layers below give); `speed` scales its play time.
//   transition  from a state, or from any state ("*"), to another, when every condition holds (bool
//               parameter == value) and, with an exit time, once the state has played that many
//               times its clip's length (0.5: half-way; a state without a clip counts 1 s as its
//               length). It cross-fades over `blend` seconds. The first transition that holds wins:
//               any-state transitions first, then those of the current state, each in written order.
//               A transition needs a condition or an exit time; one from a state to itself is refused.
//   layer       a weight (0..1) and a mask of object paths (a path covers its whole subtree; no mask
//               covers everything). Layers apply in order: each moves the pose below toward its own
//               by its weight on the values it masks and keys.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.h"

namespace eng {

struct AnimatorParameter {
  std::string name;
  bool defaultValue = false;
};

struct AnimatorCondition {
  std::string parameter;
  bool value = true;
  int parameterIndex = -1;  // filled by LinkController
};

struct AnimatorTransition {
  static constexpr const char* kAnyState = "*";

  std::string from;  // a state's name, or "*"
  std::string to;
  std::vector<AnimatorCondition> conditions;
  float blend = 0.25f;                // seconds of cross-fade; 0 switches at once
  std::optional<float> exitTime;      // in plays of the source state's clip
  int fromIndex = -1;                 // filled by LinkController; -1 for any state
  int toIndex = -1;
};

struct AnimatorState {
  std::string name;
  std::shared_ptr<const AnimationClip> clip;  // given with the controller
  std::string sourceClip;                     // or named from the animator's clip source
  float speed = 1.0f;
};

struct AnimatorLayer {
  std::string name;
  float weight = 1.0f;
  std::vector<std::string> mask;  // object paths from the animator's object; empty: everything
  std::string defaultState;       // empty: the first state
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  int defaultIndex = 0;                        // filled by LinkController
  std::vector<int> anyStateTransitions;        // indices into transitions, in written order
  std::vector<std::vector<int>> transitionsByState;  // per state: indices into transitions
};

struct AnimatorController {
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorLayer> layers;
  bool linked = false;

  int FindParameter(std::string_view rName) const;
};

// Where a controller is wrong: a JSON pointer into its document shape ("/layers/0/transitions/1/to")
// and the reason.
struct ControllerProblem {
  std::string place;
  std::string reason;
};

// Checks every name and value and fills the indices; sets `linked`. The first problem stops it.
// Unnamed layers are named "Base" (the first) or "Layer N", for messages.
std::optional<ControllerProblem> LinkController(AnimatorController& rController);

}  // namespace eng
