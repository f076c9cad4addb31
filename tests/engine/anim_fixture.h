// Shared by the animation tests: clip and curve builders, a small figure to animate (Client with
// Body, Body/ArmL, Body/LegL and Body/LegL/Foot) and the client's controller as the shop uses it
// (bool parameters Walk, Clap and Hold; a base layer and a lower-body layer that starts at weight 0).
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/anim/animation.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "world_fixture.h"

namespace enginetest {

inline glm::vec4 Euler(float rX, float rY, float rZ) { return eng::FromQuat(eng::EulerToQuat({rX, rY, rZ})); }

inline eng::AnimationCurve Curve(std::string rPath, eng::EAnimProperty rProperty, std::vector<float> rTimes,
                                 std::vector<glm::vec4> rValues,
                                 eng::EKeyInterpolation rInterpolation = eng::EKeyInterpolation::Linear) {
  eng::AnimationCurve curve;
  curve.path = std::move(rPath);
  curve.property = rProperty;
  curve.interpolation = rInterpolation;
  curve.times = std::move(rTimes);
  curve.values = std::move(rValues);
  return curve;
}

inline std::shared_ptr<const eng::AnimationClip> Clip(std::string rName, float rLength, bool rLoop,
                                                      std::vector<eng::AnimationCurve> rCurves) {
  auto clip = std::make_shared<eng::AnimationClip>();
  clip->name = std::move(rName);
  clip->length = rLength;
  clip->loop = rLoop;
  clip->curves = std::move(rCurves);
  return clip;
}

// The angle of a rotation about one axis, in degrees (for rotations that turn about that axis only).
inline float AngleAbout(const glm::quat& rRotation, const glm::vec3& rAxis) {
  const glm::quat q = glm::normalize(rRotation);
  const float along = glm::dot(glm::vec3(q.x, q.y, q.z), rAxis);
  return glm::degrees(2.0f * std::atan2(along, q.w));
}

inline eng::AnimatorTransition Transition(std::string rFrom, std::string rTo, std::vector<eng::AnimatorCondition> rWhen,
                                          float rBlend) {
  eng::AnimatorTransition transition;
  transition.from = std::move(rFrom);
  transition.to = std::move(rTo);
  transition.conditions = std::move(rWhen);
  transition.blend = rBlend;
  return transition;
}

inline eng::AnimatorState State(std::string rName, std::shared_ptr<const eng::AnimationClip> rClip) {
  eng::AnimatorState state;
  state.name = std::move(rName);
  state.clip = std::move(rClip);
  return state;
}

// Base: Idle (Body still), Walk (Body along +z at 1 unit/s, LegL turned 20 degrees about x), Clap
// (ArmL from 0 to 90 degrees about z in 0.5 s, once), Hold (ArmL at 45). Lower (weight 0, mask
// Body/LegL): Stand (no clip) and Walk (LegL at 60 degrees, Foot at y -1, and a Body key its mask
// leaves out).
inline eng::AnimatorController ClientController() {
  using eng::EAnimProperty;
  eng::AnimatorController controller;
  controller.parameters = {{"Walk", false}, {"Clap", false}, {"Hold", false}};
  eng::AnimatorLayer base;
  base.name = "Base";
  base.states = {
      State("Idle", Clip("Idle", 1.0f, true, {Curve("Body", EAnimProperty::Position, {0.0f}, {glm::vec4(0.0f)})})),
      State("Walk", Clip("Walk", 1.0f, true,
                         {Curve("Body", EAnimProperty::Position, {0.0f, 1.0f}, {glm::vec4(0.0f), glm::vec4(0, 0, 1, 0)}),
                          Curve("Body/LegL", EAnimProperty::Rotation, {0.0f}, {Euler(20, 0, 0)})})),
      State("Clap", Clip("Clap", 0.5f, false, {Curve("Body/ArmL", EAnimProperty::Rotation, {0.0f, 0.5f}, {Euler(0, 0, 0), Euler(0, 0, 90)})})),
      State("Hold", Clip("Hold", 1.0f, true, {Curve("Body/ArmL", EAnimProperty::Rotation, {0.0f}, {Euler(0, 0, 45)})})),
  };
  base.transitions = {
      Transition("Idle", "Walk", {{"Walk", true}}, 0.25f), Transition("Walk", "Idle", {{"Walk", false}}, 0.25f),
      Transition("*", "Clap", {{"Clap", true}}, 0.1f),     Transition("Clap", "Idle", {{"Clap", false}}, 0.1f),
      Transition("*", "Hold", {{"Hold", true}}, 0.2f),     Transition("Hold", "Idle", {{"Hold", false}}, 0.2f),
  };
  eng::AnimatorLayer lower;
  lower.name = "Lower";
  lower.weight = 0.0f;
  lower.mask = {"Body/LegL"};
  lower.states = {
      State("Stand", nullptr),
      State("Walk", Clip("LowerWalk", 1.0f, true,
                         {Curve("Body/LegL", EAnimProperty::Rotation, {0.0f}, {Euler(60, 0, 0)}),
                          Curve("Body/LegL/Foot", EAnimProperty::Position, {0.0f}, {glm::vec4(0, -1, 0, 0)}),
                          Curve("Body", EAnimProperty::Position, {0.0f}, {glm::vec4(0, 5, 0, 0)})})),
  };
  lower.transitions = {Transition("Stand", "Walk", {{"Walk", true}}, 0.0f), Transition("Walk", "Stand", {{"Walk", false}}, 0.0f)};
  controller.layers = {base, lower};
  return controller;
}

struct Figure {
  eng::SceneObject* root = nullptr;
  eng::SceneObject* body = nullptr;
  eng::SceneObject* arm = nullptr;
  eng::SceneObject* leg = nullptr;
  eng::SceneObject* foot = nullptr;
  eng::Animator* animator = nullptr;
};

// The figure, at rest with the foot at (0, -0.5, 0); its animator plays rController when given.
inline Figure MakeFigure(eng::World& rWorld, std::string rName = "Client") {
  Figure figure;
  figure.root = &rWorld.CreateObject(std::move(rName));
  figure.body = &rWorld.CreateObject("Body", figure.root);
  figure.arm = &rWorld.CreateObject("ArmL", figure.body);
  figure.leg = &rWorld.CreateObject("LegL", figure.body);
  figure.foot = &rWorld.CreateObject("Foot", figure.leg);
  figure.foot->GetTransform().SetLocalPosition({0.0f, -0.5f, 0.0f});
  figure.animator = &figure.root->AddComponent<eng::Animator>();
  return figure;
}

}  // namespace enginetest
