// The animator's definition, parameters, layers and state machine; the pose lives in animator_pose.cpp.
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/anim/animator_updater.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace eng {

// Plays a controller's layers, each a small state machine with its own time and fade. Advance
// drives it: bind if needed, then per layer take at most one transition and move the times on,
// then find lost objects again and apply the pose. Parameter values, layer runs and state bindings
// are arrays indexed by the controller's own indices, so a new controller resets all three.
// Bindings are made lazily: changing the controller or the clip source only drops them, and the
// next Advance makes them anew.
Animator::~Animator() {
  if (mRegisteredWith != nullptr) {
    if (AnimatorUpdater* updater = AnimatorUpdater::Of(*mRegisteredWith)) updater->Remove(*this);
  }
}

void Animator::OnActivated() {
  // The world is remembered so that removal goes to the updater that was joined here.
  mRegisteredWith = &GetWorld();
  GetWorld().Systems().Ensure<AnimatorUpdater>().Add(*this);
}

void Animator::OnDeactivated() {
  // An inactive animator stands still and carries on where it stood when its object is active again.
  if (mRegisteredWith != nullptr) {
    if (AnimatorUpdater* updater = AnimatorUpdater::Of(*mRegisteredWith)) updater->Remove(*this);
    // Cleared so that the destructor does not remove the animator a second time.
    mRegisteredWith = nullptr;
  }
}

bool Animator::SetController(std::shared_ptr<const AnimatorController> rController) {
  // The state machine uses the controller's state and parameter indices without checking them, so
  // only a linked one may enter. Null is accepted and leaves the animator without a controller; a
  // refusal keeps the current one playing.
  if (rController != nullptr && !rController->linked) {
    Log::Error("animator on '" + Owner().Path() + "': the controller was not linked (LinkController) and is refused", &Owner());
    return false;
  }
  mController = std::move(rController);
  mBound = false;
  mStates.clear();
  ResetRuns();
  return true;
}

// Links its own copy, then hands it to the overload above; on a link problem the current
// controller stays.
bool Animator::SetController(AnimatorController rController) {
  if (std::optional<ControllerProblem> problem = LinkController(rController)) {
    Log::Error("animator on '" + Owner().Path() + "': controller " + problem->place + ": " + problem->reason, &Owner());
    return false;
  }
  return SetController(std::make_shared<const AnimatorController>(std::move(rController)));
}

// Unlike SetController this leaves parameters, weights, current states and times alone, so play
// carries on with the new clips.
void Animator::SetClipSource(std::shared_ptr<const std::vector<AnimationClip>> rClips) {
  mClipSource = std::move(rClips);
  // The old bindings point into the old clips: drop them now, bind again at the next update.
  mBound = false;
  mStates.clear();
}

void Animator::ResetRuns() {
  mValues.clear();
  // Clearing before the resize below gives each layer a fresh run; resizing alone would keep old
  // times and fades.
  mLayers.clear();
  if (mController == nullptr) return;
  for (const AnimatorParameter& parameter : mController->parameters) mValues.push_back(parameter.defaultValue ? 1 : 0);
  mLayers.resize(mController->layers.size());
  for (size_t i = 0; i < mLayers.size(); ++i) {
    mLayers[i].weight = mController->layers[i].weight;
    mLayers[i].state = mController->layers[i].defaultIndex;
  }
}

// --- parameters and layers ---

bool Animator::HasParameter(std::string_view rName) const { return mController != nullptr && mController->FindParameter(rName) >= 0; }

bool Animator::SetBool(std::string_view rName, bool rValue) {
  const int index = mController == nullptr ? -1 : mController->FindParameter(rName);
  if (index < 0) {
    Log::Error("animator on '" + Owner().Path() + "': " + (mController == nullptr ? "it has no controller, so " : "") +
                   "no bool parameter '" + std::string(rName) + "' to set",
               &Owner());
    return false;
  }
  // The value stays until it is set again or the runs are reset; taking a transition does not
  // consume it.
  mValues[static_cast<size_t>(index)] = rValue ? 1 : 0;
  return true;
}

// A missing parameter also reads as false, with an error logged; HasParameter tells the two apart.
bool Animator::GetBool(std::string_view rName) const {
  const int index = mController == nullptr ? -1 : mController->FindParameter(rName);
  if (index < 0) {
    Log::Error("animator on '" + Owner().Path() + "': " + (mController == nullptr ? "it has no controller, so " : "") +
                   "no bool parameter '" + std::string(rName) + "' to read",
               &Owner());
    return false;
  }
  return mValues[static_cast<size_t>(index)] != 0;
}

bool Animator::CheckLayer(int rLayer, std::string_view rWhat) const {
  if (rLayer >= 0 && rLayer < LayerCount()) return true;
  Log::Error("animator on '" + Owner().Path() + "': " + std::string(rWhat) + ": no layer " + std::to_string(rLayer) + " (it has " +
                 std::to_string(LayerCount()) + ")",
             &Owner());
  return false;
}

// The quiet counterpart of CheckLayer: the play-state queries use it to give a neutral answer for
// a bad layer without logging.
const AnimatorLayer* Animator::LayerDef(int rLayer) const {
  if (mController == nullptr || rLayer < 0 || rLayer >= LayerCount()) return nullptr;
  return &mController->layers[static_cast<size_t>(rLayer)];
}

bool Animator::SetLayerWeight(int rLayer, float rWeight) {
  if (!CheckLayer(rLayer, "set layer weight")) return false;
  // Clamping would let NaN through, since its comparisons are false. Infinity is refused too,
  // while a finite 2.5 becomes 1.
  if (!std::isfinite(rWeight)) {
    Log::Error("animator on '" + Owner().Path() + "': layer " + std::to_string(rLayer) + " weight must be a number", &Owner());
    return false;
  }
  mLayers[static_cast<size_t>(rLayer)].weight = std::clamp(rWeight, 0.0f, 1.0f);
  return true;
}

float Animator::LayerWeight(int rLayer) const {
  if (!CheckLayer(rLayer, "layer weight")) return 0.0f;
  return mLayers[static_cast<size_t>(rLayer)].weight;
}

// --- play state ---

std::string_view Animator::CurrentState(int rLayer) const {
  const AnimatorLayer* layer = LayerDef(rLayer);
  if (layer == nullptr) return {};
  // During a fade this is already the target, because StartTransition switches the state at once.
  return layer->states[static_cast<size_t>(mLayers[static_cast<size_t>(rLayer)].state)].name;
}

bool Animator::IsInTransition(int rLayer) const { return LayerDef(rLayer) != nullptr && mLayers[static_cast<size_t>(rLayer)].fading; }

float Animator::TransitionProgress(int rLayer) const {
  if (LayerDef(rLayer) == nullptr) return 1.0f;
  const LayerRun& run = mLayers[static_cast<size_t>(rLayer)];
  // No fade reads as a finished one, and a zero length never reaches the division. With length 0.2
  // and 0.05 elapsed the progress is 0.25.
  if (!run.fading || !(run.fadeLength > 0.0f)) return 1.0f;
  return std::clamp(run.fadeElapsed / run.fadeLength, 0.0f, 1.0f);
}

float Animator::NormalizedTime(int rLayer) const {
  if (LayerDef(rLayer) == nullptr) return 0.0f;
  const LayerRun& run = mLayers[static_cast<size_t>(rLayer)];
  return PlayedTimes(rLayer, run.state, run.time, run.loops);
}

float Animator::StateLength(int rLayer, int rState) const {
  if (mBound) return mStates[static_cast<size_t>(rLayer)][static_cast<size_t>(rState)].length;
  // Before binding only the controller's own clips are known.
  const AnimatorState& state = mController->layers[static_cast<size_t>(rLayer)].states[static_cast<size_t>(rState)];
  // The one-second fallback keeps PlayedTimes from dividing by zero.
  return state.clip != nullptr && state.clip->length > 0.0f ? state.clip->length : 1.0f;
}

float Animator::PlayedTimes(int rLayer, int rState, float rTime, int rLoops) const {
  // Two full loops and 0.3 s into a 0.6 s clip give 2.5. A clip that does not loop keeps counting
  // past its end, so 0.9 s gives 1.5.
  return static_cast<float>(rLoops) + rTime / StateLength(rLayer, rState);
}

// --- the state machine ---

void Animator::CheckTransitions(int rLayer) {
  const AnimatorLayer& layer = mController->layers[static_cast<size_t>(rLayer)];
  const LayerRun& run = mLayers[static_cast<size_t>(rLayer)];
  auto holds = [&](const AnimatorTransition& rTransition) {
    // All conditions must hold; a transition with neither conditions nor an exit time holds at
    // once.
    for (const AnimatorCondition& condition : rTransition.conditions) {
      if ((mValues[static_cast<size_t>(condition.parameterIndex)] != 0) != condition.value) return false;
    }
    return !rTransition.exitTime || PlayedTimes(rLayer, run.state, run.time, run.loops) >= *rTransition.exitTime;
  };
  // Any-state transitions go first, and within each list the first that holds wins.
  for (int index : layer.anyStateTransitions) {
    const AnimatorTransition& transition = layer.transitions[static_cast<size_t>(index)];
    // Already there (or fading there): an any-state transition does not restart its own target.
    if (transition.toIndex == run.state) continue;
    if (holds(transition)) {
      StartTransition(rLayer, transition);
      return;
    }
  }
  for (int index : layer.transitionsByState[static_cast<size_t>(run.state)]) {
    const AnimatorTransition& transition = layer.transitions[static_cast<size_t>(index)];
    if (holds(transition)) {
      StartTransition(rLayer, transition);
      return;
    }
  }
}

void Animator::StartTransition(int rLayer, const AnimatorTransition& rTransition) {
  LayerRun& run = mLayers[static_cast<size_t>(rLayer)];
  if (rTransition.blend > 0.0f) {
    if (run.fading) {
      // Interrupted mid-fade: fade on from the pose shown now, frozen.
      LayerPose(rLayer, mSideC);
      // Swapped only once the pose is complete, since the interrupted fade may itself have started
      // from this snapshot.
      std::swap(run.snapshot, mSideC);
      run.fromSnapshot = true;
    } else {
      run.fromSnapshot = false;
      run.fromState = run.state;
      run.fromTime = run.time;
      run.fromLoops = run.loops;
    }
    run.fading = true;
    run.fadeElapsed = 0.0f;
    run.fadeLength = rTransition.blend;
  } else {
    // A transition without blend cuts straight over and ends any running fade.
    run.fading = false;
  }
  // Switched last: the frozen pose and the from fields above need the old state and time.
  run.state = rTransition.toIndex;
  run.time = 0.0f;
  run.loops = 0;
}

void Animator::StepTime(int rLayer, int rState, float rDelta, float& rTime, int& rLoops) const {
  const AnimatorState& def = mController->layers[static_cast<size_t>(rLayer)].states[static_cast<size_t>(rState)];
  const StateBinding& binding = mStates[static_cast<size_t>(rLayer)][static_cast<size_t>(rState)];
  rTime += rDelta * def.speed;
  // Looping clips keep their time inside one loop, so precision does not drain away over a long play.
  if (binding.clip != nullptr && binding.clip->loop && binding.length > 0.0f && rTime >= binding.length) {
    // With length 0.6 and time 1.3, whole is 2: two loops are added and about 0.1 s remains. The
    // max below catches a remainder that rounds to just under zero.
    const float whole = std::floor(rTime / binding.length);
    rLoops += static_cast<int>(whole);
    rTime = std::max(rTime - whole * binding.length, 0.0f);
  }
}

void Animator::AdvanceLayer(int rLayer, float rDelta) {
  LayerRun& run = mLayers[static_cast<size_t>(rLayer)];
  StepTime(rLayer, run.state, rDelta, run.time, run.loops);
  if (!run.fading) return;
  // A snapshot is a frozen pose with no time of its own; otherwise the outgoing state keeps
  // playing while it fades.
  if (!run.fromSnapshot) StepTime(rLayer, run.fromState, rDelta, run.fromTime, run.fromLoops);
  run.fadeElapsed += rDelta;
  if (run.fadeElapsed >= run.fadeLength) run.fading = false;
}

void Animator::Advance(float rDelta) {
  if (mController == nullptr) return;
  // Must precede the layer loop, because StepTime indexes the bindings.
  if (!mBound) Bind();
  const float delta = std::max(rDelta, 0.0f) * std::max(speed, 0.0f);
  for (int layer = 0; layer < LayerCount(); ++layer) {
    // Transitions are judged on the times of the previous update, so an exit time passed in
    // AdvanceLayer takes effect at the next Advance.
    CheckTransitions(layer);
    AdvanceLayer(layer, delta);
  }
  for (size_t i = 0; i < mPaths.size(); ++i) {
    // Retried at each update while the object is missing, so one that appears later is picked up.
    if (mPaths[i].object.Get() == nullptr) ResolvePath(mPaths[i], static_cast<int>(i));
  }
  ApplyPose();
}

}  // namespace eng
