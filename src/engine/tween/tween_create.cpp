// The creating calls: each reads its start value now and hands the record to TweenSystem::Start.
#include <utility>

#include "engine/component.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/tween/tween_record.h"

namespace eng {
namespace {

// Fills the parts common to the transform tweens. The caller still sets from and to, in the space
// that ApplyTween writes for this kind.
TweenRecord OnObject(SceneObject& rTarget, ETweenKind rKind, float rDuration) {
  TweenRecord record;
  record.kind = rKind;
  record.target = &rTarget;
  record.targetKind = ETweenTarget::Object;
  record.duration = rDuration;
  return record;
}

// Value tweens learn here whether their owner is an object or a component, so that a requested
// destruction ends them as it ends the owner's updates.
TweenRecord OnOwner(const Tracked& rOwner, ETweenKind rKind, float rDuration) {
  TweenRecord record;
  record.kind = rKind;
  record.target = &rOwner;
  // The kind recorded here must match the real type, because LiveTweenTarget and ApplyTween later
  // static_cast the target by it without checking again.
  if (dynamic_cast<const SceneObject*>(&rOwner) != nullptr) {
    record.targetKind = ETweenTarget::Object;
  } else if (dynamic_cast<const Component*>(&rOwner) != nullptr) {
    record.targetKind = ETweenTarget::Component;
  } else {
    record.targetKind = ETweenTarget::Other;
  }
  record.duration = rDuration;
  return record;
}

// Packs as x, y, z, w. ToQuat in tween_apply.cpp unpacks in the same order, so change both
// together; glm's quaternion constructor takes w first.
glm::vec4 Stored(const glm::quat& rRotation) { return {rRotation.x, rRotation.y, rRotation.z, rRotation.w}; }

}  // namespace

TweenBuilder TweenSystem::Move(SceneObject& rTarget, glm::vec3 rTo, float rDuration) {
  TweenRecord record = OnObject(rTarget, ETweenKind::Move, rDuration);
  // A world position, since ApplyTween writes Move through SetPosition; under a moving parent the
  // object still heads for the same world point.
  record.from = glm::vec4(rTarget.GetTransform().Position(), 0.0f);
  record.to = glm::vec4(rTo, 0.0f);
  return Start(std::move(record), "TweenMove");
}

TweenBuilder TweenSystem::MoveY(SceneObject& rTarget, float rToY, float rDuration) {
  TweenRecord record = OnObject(rTarget, ETweenKind::MoveY, rDuration);
  // Only y is filled. ApplyTween rereads x and z from the transform at each step, so something
  // else may move the object sideways meanwhile.
  record.from.y = rTarget.GetTransform().Position().y;
  record.to.y = rToY;
  return Start(std::move(record), "TweenMoveY");
}

TweenBuilder TweenSystem::Scale(SceneObject& rTarget, glm::vec3 rTo, float rDuration) {
  TweenRecord record = OnObject(rTarget, ETweenKind::Scale, rDuration);
  // Scale is tweened locally, unlike Move: both ends are relative to the parent.
  record.from = glm::vec4(rTarget.GetTransform().LocalScale(), 0.0f);
  record.to = glm::vec4(rTo, 0.0f);
  return Start(std::move(record), "TweenScale");
}

TweenBuilder TweenSystem::ScaleY(SceneObject& rTarget, float rToY, float rDuration) {
  TweenRecord record = OnObject(rTarget, ETweenKind::ScaleY, rDuration);
  record.from.y = rTarget.GetTransform().LocalScale().y;
  record.to.y = rToY;
  return Start(std::move(record), "TweenScaleY");
}

TweenBuilder TweenSystem::Rotate(SceneObject& rTarget, glm::quat rTo, float rDuration, ESpace rSpace) {
  const bool world = rSpace == ESpace::World;
  TweenRecord record = OnObject(rTarget, world ? ETweenKind::RotateWorld : ETweenKind::RotateLocal, rDuration);
  const Transform& transform = rTarget.GetTransform();
  // The start must be read in the space the kind writes back, or a parented object would jump on
  // the first step.
  record.from = Stored(world ? transform.Rotation() : transform.LocalRotation());
  // glm normalises a zero quaternion to the identity without a word; that is a bad argument here.
  // (A NaN one stays NaN, which Start refuses.)
  if (glm::length(rTo) == 0.0f) {
    Log::Error("TweenRotate on '" + rTarget.Name() + "': the target rotation is a zero quaternion; no tween started",
               &rTarget);
    return {};
  }
  // Slerp expects unit quaternions, and ApplyTween hands this value over as stored when the eased
  // share is exactly 1.
  record.to = Stored(glm::normalize(rTo));
  return Start(std::move(record), "TweenRotate");
}

TweenBuilder TweenSystem::Spin(SceneObject& rTarget, glm::vec3 rByDegrees, float rDuration, ESpace rSpace) {
  const bool world = rSpace == ESpace::World;
  TweenRecord record = OnObject(rTarget, world ? ETweenKind::SpinWorld : ETweenKind::SpinLocal, rDuration);
  const Transform& transform = rTarget.GetTransform();
  const glm::vec3 start = world ? transform.EulerAngles() : transform.LocalEulerAngles();
  record.from = glm::vec4(start, 0.0f);
  // Angles are added as plain degrees and not wrapped, so whole turns survive: from y = 90, a spin
  // by 720 ends at 810 and passes 450 halfway. Two quaternions could not hold those turns, as both
  // ends are the same orientation.
  record.to = glm::vec4(start + rByDegrees, 0.0f);
  return Start(std::move(record), "TweenSpin");
}

TweenBuilder TweenSystem::Float(const Tracked& rOwner, float rFrom, float rTo, float rDuration,
                                std::function<void(float)> rSetter) {
  TweenRecord record = OnOwner(rOwner, ETweenKind::Float, rDuration);
  // A float travels in x alone, the component ApplyTween interpolates for a float setter.
  record.from.x = rFrom;
  record.to.x = rTo;
  // An empty function is left out because ApplyTween calls whichever setter the record holds, and
  // calling an empty std::function throws.
  if (rSetter) record.setter = std::move(rSetter);
  return Start(std::move(record), "TweenFloat");
}

TweenBuilder TweenSystem::Vec2(const Tracked& rOwner, const std::function<glm::vec2()>& rGetter,
                               std::function<void(glm::vec2)> rSetter, glm::vec2 rTo, float rDuration) {
  TweenRecord record = OnOwner(rOwner, ETweenKind::Vec2, rDuration);
  // The getter runs once, during this call, and is not kept, so later changes to the value do not
  // shift the start. The zero only fills the slot when there is no getter.
  record.from = glm::vec4(rGetter ? rGetter() : glm::vec2(0.0f), 0.0f, 0.0f);
  record.to = glm::vec4(rTo, 0.0f, 0.0f);
  // Without a getter there is no start value: leaving the setter out makes Start refuse the tween.
  if (rSetter && rGetter) record.setter = std::move(rSetter);
  return Start(std::move(record), "TweenVec2");
}

TweenBuilder TweenSystem::Vec3(const Tracked& rOwner, const std::function<glm::vec3()>& rGetter,
                               std::function<void(glm::vec3)> rSetter, glm::vec3 rTo, float rDuration) {
  TweenRecord record = OnOwner(rOwner, ETweenKind::Vec3, rDuration);
  record.from = glm::vec4(rGetter ? rGetter() : glm::vec3(0.0f), 0.0f);
  record.to = glm::vec4(rTo, 0.0f);
  // As in Vec2, both functions are needed before the setter is stored.
  if (rSetter && rGetter) record.setter = std::move(rSetter);
  return Start(std::move(record), "TweenVec3");
}

}  // namespace eng
