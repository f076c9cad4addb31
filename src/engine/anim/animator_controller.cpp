/*
 * Checks an animator controller and turns the names its transitions use into indices.
 * LinkController walks the parameters first and then each layer through LinkLayer, so conditions
 * are matched against names already known to be filled in and distinct. Within a layer, the states
 * are checked before the default state and the transitions that refer to them. The first problem
 * ends the walk and comes back as a place and a reason; only a walk without one marks the
 * controller as linked.
 */
#include "engine/anim/animator_controller.h"

#include <cmath>

#include "engine/anim/clip_sampling.h"

namespace eng {
namespace {

std::string Quote(std::string_view rText) {
  std::string out = "'";
  out += rText;
  out += "'";
  return out;
}

// Gives the index of the first state with this name, or -1. The duplicate check in LinkLayer
// relies on getting the first match.
int FindState(const AnimatorLayer& rLayer, std::string_view rName) {
  for (size_t i = 0; i < rLayer.states.size(); ++i) {
    if (rLayer.states[i].name == rName) return static_cast<int>(i);
  }
  return -1;
}

// rAt is the layer's place in the document, such as "/layers/0", and prefixes every place
// reported. The layer is changed as the walk goes, so a problem found late leaves the indices
// before it filled in.
std::optional<ControllerProblem> LinkLayer(AnimatorLayer& rLayer, const AnimatorController& rController, const std::string& rAt) {
  // Written as a negated range so that NaN, which fails both comparisons, is refused too.
  if (!(rLayer.weight >= 0.0f && rLayer.weight <= 1.0f)) return ControllerProblem{rAt + "/weight", "a layer weight lies in 0..1"};
  if (rLayer.states.empty()) return ControllerProblem{rAt + "/states", "a layer needs at least one state"};
  for (size_t i = 0; i < rLayer.mask.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      if (rLayer.mask[i] == rLayer.mask[j]) return ControllerProblem{rAt + "/mask/" + std::to_string(i), "path " + Quote(rLayer.mask[i]) + " is listed twice"};
    }
  }
  for (size_t i = 0; i < rLayer.states.size(); ++i) {
    const AnimatorState& state = rLayer.states[i];
    const std::string at = rAt + "/states/" + std::to_string(i);
    if (state.name.empty()) return ControllerProblem{at + "/name", "a state needs a name"};
    if (state.name == AnimatorTransition::kAnyState) return ControllerProblem{at + "/name", "'*' means any state and cannot name one"};
    // With states Idle, Run, Idle, the lookup for index 2 returns 0, so the later one is reported.
    if (FindState(rLayer, state.name) != static_cast<int>(i)) return ControllerProblem{at + "/name", "state " + Quote(state.name) + " is defined twice"};
    if (!(std::isfinite(state.speed) && state.speed >= 0.0f)) return ControllerProblem{at + "/speed", "a state's speed must be 0 or more"};
    if (state.clip != nullptr && !state.sourceClip.empty()) {
      return ControllerProblem{at, "a state plays either a clip or a source clip, not both"};
    }
    if (state.clip != nullptr) {
      if (std::optional<std::string> problem = CheckClip(*state.clip)) return ControllerProblem{at + "/clip", "clip " + Quote(state.clip->name) + ": " + *problem};
    }
  }
  rLayer.defaultIndex = 0;
  if (!rLayer.defaultState.empty()) {
    rLayer.defaultIndex = FindState(rLayer, rLayer.defaultState);
    if (rLayer.defaultIndex < 0) return ControllerProblem{rAt + "/default", "no state " + Quote(rLayer.defaultState) + " in this layer"};
  }
  // Both lists are rebuilt from empty, so linking a controller again does not add its transitions
  // twice.
  rLayer.anyStateTransitions.clear();
  rLayer.transitionsByState.assign(rLayer.states.size(), {});
  for (size_t i = 0; i < rLayer.transitions.size(); ++i) {
    AnimatorTransition& transition = rLayer.transitions[i];
    const std::string at = rAt + "/transitions/" + std::to_string(i);
    if (transition.from == AnimatorTransition::kAnyState) {
      transition.fromIndex = -1;
    } else {
      transition.fromIndex = FindState(rLayer, transition.from);
      if (transition.fromIndex < 0) return ControllerProblem{at + "/from", "no state " + Quote(transition.from) + " in this layer"};
    }
    transition.toIndex = FindState(rLayer, transition.to);
    if (transition.toIndex < 0) return ControllerProblem{at + "/to", "no state " + Quote(transition.to) + " in this layer"};
    // An any-state transition passes here whatever its target, because its fromIndex is -1 and
    // toIndex is at least 0 by now.
    if (transition.toIndex == transition.fromIndex) return ControllerProblem{at + "/to", "a transition cannot lead from a state to itself"};
    if (!(std::isfinite(transition.blend) && transition.blend >= 0.0f)) return ControllerProblem{at + "/blend", "a blend time must be 0 or more seconds"};
    if (transition.exitTime && !(std::isfinite(*transition.exitTime) && *transition.exitTime >= 0.0f)) {
      return ControllerProblem{at + "/exitTime", "an exit time must be 0 or more"};
    }
    if (transition.conditions.empty() && !transition.exitTime) {
      return ControllerProblem{at, "a transition needs a condition (\"when\") or an exit time"};
    }
    for (AnimatorCondition& condition : transition.conditions) {
      condition.parameterIndex = rController.FindParameter(condition.parameter);
      if (condition.parameterIndex < 0) {
        return ControllerProblem{at + "/when/" + condition.parameter, "no bool parameter " + Quote(condition.parameter)};
      }
    }
    // Going through the transitions in index order keeps each list in written order, which decides
    // which transition wins.
    if (transition.fromIndex < 0) {
      rLayer.anyStateTransitions.push_back(static_cast<int>(i));
    } else {
      rLayer.transitionsByState[static_cast<size_t>(transition.fromIndex)].push_back(static_cast<int>(i));
    }
  }
  return std::nullopt;
}

}  // namespace

int AnimatorController::FindParameter(std::string_view rName) const {
  for (size_t i = 0; i < parameters.size(); ++i) {
    if (parameters[i].name == rName) return static_cast<int>(i);
  }
  return -1;
}

std::optional<ControllerProblem> LinkController(AnimatorController& rController) {
  // Cleared up front so that a return with a problem leaves even a previously linked controller
  // unlinked.
  rController.linked = false;
  for (size_t i = 0; i < rController.parameters.size(); ++i) {
    const std::string& name = rController.parameters[i].name;
    if (name.empty()) return ControllerProblem{"/parameters", "a parameter needs a name"};
    if (rController.FindParameter(name) != static_cast<int>(i)) return ControllerProblem{"/parameters/" + name, "parameter " + Quote(name) + " is defined twice"};
  }
  if (rController.layers.empty()) return ControllerProblem{"/layers", "a controller needs at least one layer"};
  for (size_t i = 0; i < rController.layers.size(); ++i) {
    // Unnamed layers get a name for messages.
    if (rController.layers[i].name.empty()) rController.layers[i].name = i == 0 ? "Base" : "Layer " + std::to_string(i);
    if (auto problem = LinkLayer(rController.layers[i], rController, "/layers/" + std::to_string(i))) return problem;
  }
  rController.linked = true;
  return std::nullopt;
}

}  // namespace eng
