#include "engine/transform.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene_object.h"

namespace eng {
namespace {

float Wrap360(float rDegrees) {
  float wrapped = std::fmod(rDegrees, 360.0f);
  if (wrapped < 0.0f) wrapped += 360.0f;
  // Values within float noise of a full turn read as 0, so 359.99999 does not leak out of a round trip.
  if (wrapped > 359.9995f) wrapped = 0.0f;
  return wrapped;
}

}  // namespace

glm::quat EulerToQuat(const glm::vec3& rDegrees) {
  const glm::vec3 r = glm::radians(rDegrees);
  const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
  const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
  const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  return qy * qx * qz;  // z applied first, then x, then y
}

glm::vec3 QuatToEuler(const glm::quat& rRotation) {
  // For R = Ry * Rx * Rz: R[1][2] = -sin x, R[0][2] = sin y cos x, R[2][2] = cos y cos x,
  // R[1][0] = cos x sin z, R[1][1] = cos x cos z (row, column).
  const glm::mat3 m = glm::mat3_cast(glm::normalize(rRotation));
  auto at = [&m](int rRow, int rCol) { return m[rCol][rRow]; };  // glm is column-major
  const float sx = glm::clamp(-at(1, 2), -1.0f, 1.0f);
  float x = std::asin(sx);
  float y = 0.0f;
  float z = 0.0f;
  if (std::abs(sx) < 0.99999f) {
    y = std::atan2(at(0, 2), at(2, 2));
    z = std::atan2(at(1, 0), at(1, 1));
  } else {
    // Gimbal lock: x is ±90°, only y - z (or y + z) is defined; put it all in y.
    y = std::atan2(-at(2, 0), at(0, 0));
  }
  return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

Transform* Transform::Parent() const {
  SceneObject* parent = mOwner->Parent();
  return parent == nullptr ? nullptr : &parent->GetTransform();
}

glm::mat4 Transform::LocalMatrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), mLocalPosition);
  m *= glm::mat4_cast(mLocalRotation);
  return glm::scale(m, mLocalScale);
}

glm::mat4 Transform::LocalToWorld() const {
  const Transform* parent = Parent();
  return parent == nullptr ? LocalMatrix() : parent->LocalToWorld() * LocalMatrix();
}

glm::vec3 Transform::Position() const {
  const Transform* parent = Parent();
  return parent == nullptr ? mLocalPosition : parent->TransformPoint(mLocalPosition);
}

glm::quat Transform::Rotation() const {
  const Transform* parent = Parent();
  return parent == nullptr ? mLocalRotation : parent->Rotation() * mLocalRotation;
}

glm::vec3 Transform::LossyScale() const {
  if (Parent() == nullptr) return mLocalScale;
  const glm::mat3 inOwnFrame = glm::mat3_cast(glm::inverse(Rotation())) * glm::mat3(LocalToWorld());
  return {inOwnFrame[0][0], inOwnFrame[1][1], inOwnFrame[2][2]};
}

glm::vec3 Transform::LocalScaleFor(const glm::mat3& rWorldLinear) const {
  // Wanted: parent * rotation * scale = world, so scale = rotation^-1 * parent^-1 * world, whose
  // diagonal is the closest scale when the product is not diagonal (shear from a scaled parent).
  glm::mat3 local = rWorldLinear;
  if (const Transform* parent = Parent()) {
    const glm::mat3 parentLinear(parent->LocalToWorld());
    if (std::abs(glm::determinant(parentLinear)) < 1e-12f) {
      // A parent flattened to nothing (a scale of 0): no local scale can undo it; keep the world
      // scale as the local one so the object comes back whole when the parent grows again.
      const glm::mat3 own = glm::mat3_cast(glm::inverse(parent->Rotation() * mLocalRotation)) * rWorldLinear;
      return {own[0][0], own[1][1], own[2][2]};
    }
    local = glm::inverse(parentLinear) * rWorldLinear;
  }
  const glm::mat3 inOwnFrame = glm::mat3_cast(glm::inverse(mLocalRotation)) * local;
  return {inOwnFrame[0][0], inOwnFrame[1][1], inOwnFrame[2][2]};
}

void Transform::SetPosition(const glm::vec3& rWorldPosition) {
  const Transform* parent = Parent();
  mLocalPosition = parent == nullptr ? rWorldPosition : parent->InverseTransformPoint(rWorldPosition);
}

void Transform::SetRotation(const glm::quat& rWorldRotation) {
  const Transform* parent = Parent();
  mLocalRotation = glm::normalize(parent == nullptr ? rWorldRotation : glm::inverse(parent->Rotation()) * rWorldRotation);
}

glm::vec3 Transform::TransformPoint(const glm::vec3& rLocal) const {
  return glm::vec3(LocalToWorld() * glm::vec4(rLocal, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& rWorld) const {
  return glm::vec3(WorldToLocal() * glm::vec4(rWorld, 1.0f));
}

}  // namespace eng
