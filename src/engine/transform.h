// The spatial part of a scene object: local position, rotation and scale relative to the parent, and
// the world values composed up the parent chain. Space is left-handed: +x right, +y up, +z forward;
// Euler angles are degrees applied z first, then x, then y. World values are computed on demand from
// the chain (no cache to go stale). A Transform lives inside its SceneObject and dies with it.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

class SceneObject;

// Euler angles (degrees, z then x then y) to a rotation and back; the inverse answers angles in [0, 360).
glm::quat EulerToQuat(const glm::vec3& rDegrees);
glm::vec3 QuatToEuler(const glm::quat& rRotation);

class Transform {
 public:
  explicit Transform(SceneObject& rOwner) : mOwner(&rOwner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& Owner() const { return *mOwner; }
  Transform* Parent() const;

  const glm::vec3& LocalPosition() const { return mLocalPosition; }
  const glm::quat& LocalRotation() const { return mLocalRotation; }
  const glm::vec3& LocalScale() const { return mLocalScale; }
  glm::vec3 LocalEulerAngles() const { return QuatToEuler(mLocalRotation); }
  void SetLocalPosition(const glm::vec3& rPosition) { mLocalPosition = rPosition; }
  void SetLocalRotation(const glm::quat& rRotation) { mLocalRotation = glm::normalize(rRotation); }
  void SetLocalScale(const glm::vec3& rScale) { mLocalScale = rScale; }
  void SetLocalEulerAngles(const glm::vec3& rDegrees) { mLocalRotation = EulerToQuat(rDegrees); }

  glm::vec3 Position() const;
  glm::quat Rotation() const;
  glm::vec3 EulerAngles() const { return QuatToEuler(Rotation()); }
  // The world scale along this object's own axes: the world matrix seen in the object's world
  // rotation, its diagonal. Exact whenever the world matrix has no shear (a rotated child under a
  // non-uniformly scaled parent has some, which no scale can show); the best axis-aligned fit then.
  glm::vec3 LossyScale() const;
  // The local scale that, with the current local rotation under the current parent, best gives a
  // world linear part of rWorldLinear (the rotation and scale of a world matrix).
  glm::vec3 LocalScaleFor(const glm::mat3& rWorldLinear) const;
  void SetPosition(const glm::vec3& rWorldPosition);
  void SetRotation(const glm::quat& rWorldRotation);
  void SetEulerAngles(const glm::vec3& rDegrees) { SetRotation(EulerToQuat(rDegrees)); }

  glm::mat4 LocalMatrix() const;
  glm::mat4 LocalToWorld() const;
  glm::mat4 WorldToLocal() const { return glm::inverse(LocalToWorld()); }
  glm::vec3 TransformPoint(const glm::vec3& rLocal) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& rWorld) const;
  glm::vec3 TransformDirection(const glm::vec3& rLocal) const { return Rotation() * rLocal; }

  glm::vec3 Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
  glm::vec3 Right() const { return Rotation() * glm::vec3(1, 0, 0); }
  glm::vec3 Up() const { return Rotation() * glm::vec3(0, 1, 0); }

 private:
  SceneObject* mOwner;
  glm::vec3 mLocalPosition{0.0f};
  glm::quat mLocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 mLocalScale{1.0f};
};

}  // namespace eng
