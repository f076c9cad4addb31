// Writing a tween's value into its target, and telling whether the target is still there.
#include <cmath>

#include "engine/component.h"
#include "engine/scene_object.h"
#include "engine/tween/tween_record.h"

namespace eng {
namespace {

glm::quat ToQuat(const glm::vec4& rStored) { return glm::quat(rStored.w, rStored.x, rStored.y, rStored.z); }

glm::quat Slerp(const glm::vec4& rFrom, const glm::vec4& rTo, float rEased) {
  // slerp extrapolates along the same arc for shares outside [0, 1] (out-back, elastic); the ends
  // are taken as stored so a finished rotation is exactly the one asked for.
  if (rEased == 0.0f) return ToQuat(rFrom);
  if (rEased == 1.0f) return ToQuat(rTo);
  return glm::slerp(ToQuat(rFrom), ToQuat(rTo), rEased);
}

}  // namespace

Tracked* LiveTweenTarget(const TweenRecord& rRecord) {
  Tracked* target = rRecord.target.Get();
  if (target == nullptr) return nullptr;
  switch (rRecord.targetKind) {
    case ETweenTarget::Object: return static_cast<SceneObject*>(target)->IsDestroying() ? nullptr : target;
    case ETweenTarget::Component: {
      const auto* component = static_cast<Component*>(target);
      return component->IsDead() || component->Owner().IsDestroying() ? nullptr : target;
    }
    case ETweenTarget::Other: return target;
  }
  return nullptr;
}

const SceneObject* TweenContext(const TweenRecord& rRecord) {
  Tracked* target = rRecord.target.Get();
  if (target == nullptr) return nullptr;
  switch (rRecord.targetKind) {
    case ETweenTarget::Object: return static_cast<SceneObject*>(target);
    case ETweenTarget::Component: return &static_cast<Component*>(target)->Owner();
    case ETweenTarget::Other: return nullptr;
  }
  return nullptr;
}

void ApplyTween(TweenRecord& rRecord, Tracked& rTarget, float rEased) {
  // glm::mix is from * (1 - e) + to * e, exact at both ends (unlike from + (to - from) * e).
  const glm::vec4 value = glm::mix(rRecord.from, rRecord.to, rEased);
  if (rRecord.targetKind == ETweenTarget::Object) {
    Transform& transform = static_cast<SceneObject&>(rTarget).GetTransform();
    switch (rRecord.kind) {
      case ETweenKind::Move: transform.SetPosition(glm::vec3(value)); return;
      case ETweenKind::MoveY: {
        glm::vec3 position = transform.Position();
        position.y = value.y;
        transform.SetPosition(position);
        return;
      }
      case ETweenKind::Scale: transform.SetLocalScale(glm::vec3(value)); return;
      case ETweenKind::ScaleY: {
        glm::vec3 scale = transform.LocalScale();
        scale.y = value.y;
        transform.SetLocalScale(scale);
        return;
      }
      case ETweenKind::RotateWorld: transform.SetRotation(Slerp(rRecord.from, rRecord.to, rEased)); return;
      case ETweenKind::RotateLocal: transform.SetLocalRotation(Slerp(rRecord.from, rRecord.to, rEased)); return;
      case ETweenKind::SpinWorld: transform.SetEulerAngles(glm::vec3(value)); return;
      case ETweenKind::SpinLocal: transform.SetLocalEulerAngles(glm::vec3(value)); return;
      default: break;  // value kinds may be owned by an object too
    }
  }
  if (const auto* set = std::get_if<std::function<void(float)>>(&rRecord.setter)) {
    (*set)(std::lerp(rRecord.from.x, rRecord.to.x, rEased));
  } else if (const auto* set2 = std::get_if<std::function<void(glm::vec2)>>(&rRecord.setter)) {
    (*set2)(glm::vec2(value));
  } else if (const auto* set3 = std::get_if<std::function<void(glm::vec3)>>(&rRecord.setter)) {
    (*set3)(glm::vec3(value));
  }
}

}  // namespace eng
