/*
 * Moves, spins and turns scene objects by writing to their transforms, and holds the facing and
 * ground-plane math. AutoMove fixes its direction once in OnFirstActive and its OnFrame relies on
 * that, while the positions of the two ends are read afresh on each frame. Both Auto movers scale
 * by frame time; Character's methods do not, so its pace depends on how often they are called.
 * Character::Turn takes its target rotation from MathTool::LookRotation, which needs a direction
 * of non-zero length.
 */
#include "cloth_gameplay/movers.h"

#include <cmath>

#include <glm/glm.hpp>

#include "engine/anim/animator.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/world.h"

void AutoMove::OnFirstActive() {
  eng::SceneObject& owner = Owner();
  mTarget = owner.ChildCount() > 0 ? owner.Child(0) : nullptr;
  const eng::SceneObject* from = oriPos.Get();
  const eng::SceneObject* to = desPos.Get();
  if (mTarget.IsNone() || from == nullptr || to == nullptr) return;
  const glm::vec3 path = to->GetTransform().Position() - from->GetTransform().Position();
  const float length = glm::length(path);
  // The negated comparison refuses a NaN length as well as a tiny one, so the division below is
  // sound. mReady stays false and OnFrame then does nothing.
  if (!(length > 1e-6f)) {
    eng::Log::Error("AutoMove '" + owner.Path() + "': its two ends are at the same place, so there is no way to go", &owner);
    return;
  }
  mDir = path / length;
  mReady = true;
}

void AutoMove::OnFrame() {
  eng::SceneObject* target = mTarget.Get();
  const eng::SceneObject* from = oriPos.Get();
  const eng::SceneObject* to = desPos.Get();
  if (!mReady || target == nullptr || from == nullptr || to == nullptr) return;
  const float step = moveSpeed * GetWorld().GetTime().deltaTime;
  eng::Transform& transform = target->GetTransform();
  const glm::vec3 heading = mMoveToDes ? mDir : -mDir;
  const glm::vec3 end = (mMoveToDes ? to : from)->GetTransform().Position();
  const glm::vec3 moved = transform.Position() + heading * step;
  // How far past the end's cross plane the child has gone (negative: still before it).
  const float past = glm::dot(moved - end, heading);
  // With the end at x = 10, heading +x and moved at x = 10.3, past is 0.3 and the child is set to
  // x = 10. Only the part along the heading is taken back; an offset beside the path stays.
  if (past >= 0.0f) {
    transform.SetPosition(moved - heading * past);
    mMoveToDes = !mMoveToDes;
    return;
  }
  transform.SetPosition(moved);
  if (glm::distance(moved, end) < kTurnDistance) mMoveToDes = !mMoveToDes;
}

void AutoRotate::OnFrame() {
  glm::vec3 local;
  switch (axis) {
    case ERotateAxis::Up: local = glm::vec3(0.0f, 1.0f, 0.0f); break;
    case ERotateAxis::Right: local = glm::vec3(1.0f, 0.0f, 0.0f); break;
    case ERotateAxis::Forward: local = glm::vec3(0.0f, 0.0f, 1.0f); break;
    // A value outside the enum leaves the object still.
    default: return;
  }
  eng::Transform& transform = GetTransform();
  const float degrees = -rotateSpeed * GetWorld().GetTime().deltaTime;
  // A turn about an axis of the object's own frame: applied on the right of its rotation.
  transform.SetLocalRotation(transform.LocalRotation() * glm::angleAxis(glm::radians(degrees), local));
}

void Character::OnFirstActive() { mAnimator = Owner().GetComponent<eng::Animator>(); }

// A fixed step per call: 30 calls a second give 3 units a second, 60 give 6.
void Character::Move() {
  eng::Transform& transform = GetTransform();
  transform.SetPosition(transform.Position() + transform.Forward() * kStep);
}

void Character::LateralMove(const glm::vec3& rLateralDir) {
  eng::Transform& transform = GetTransform();
  transform.SetPosition(transform.Position() + rLateralDir);
}

void Character::Turn(const glm::vec3& rDir) {
  // LookRotation normalises the direction, so a zero one would put NaN into the rotation.
  if (!(glm::length(rDir) > 1e-6f)) return;
  eng::Transform& transform = GetTransform();
  const glm::quat from = transform.Rotation();
  glm::quat to = MathTool::LookRotation(rDir);
  // The blend takes the short way round: q and -q are the same rotation.
  if (glm::dot(from, to) < 0.0f) to = -to;
  // The share applies to what is left at each call: at 0.5 a 90 degree turn leaves 45, then 22.5.
  // 0 keeps the rotation, 1 snaps to the target.
  const float t = turnSeed;
  transform.SetRotation(glm::normalize(from * (1.0f - t) + to * t));
}

void Character::Run() {
  if (eng::Animator* animator = mAnimator.Get()) animator->SetBool("Run", true);
}

void Character::StopRun() {
  if (eng::Animator* animator = mAnimator.Get()) animator->SetBool("Run", false);
}

bool MathTool::IsFacingRight(const eng::Transform& rTransform) {
  // Angles come back in [0, 360): only a y angle of 0 (within rounding, so 359.9995 too) faces
  // right; 180, and any other angle above 0, does not.
  const float y = rTransform.LocalEulerAngles().y;
  return y <= 1e-3f || y >= 360.0f - 1e-3f;
}

void MathTool::FacingRight(eng::Transform& rTransform) { rTransform.SetLocalEulerAngles(glm::vec3(0.0f)); }

void MathTool::FacingLeft(eng::Transform& rTransform) { rTransform.SetLocalEulerAngles(glm::vec3(0.0f, 180.0f, 0.0f)); }

float MathTool::GetDistance(const eng::Transform& rA, const eng::Transform& rB) {
  return glm::length(GetDirection(rA, rB));
}

// From rA to rB as (x, z), not normalised and with height ignored: (0, 5, 0) to (3, 0, 4) gives
// (3, 4), so GetDistance returns 5.
glm::vec2 MathTool::GetDirection(const eng::Transform& rA, const eng::Transform& rB) {
  const glm::vec3 a = rA.Position();
  const glm::vec3 b = rB.Position();
  return {b.x - a.x, b.z - a.z};
}

glm::quat MathTool::LookRotation(const glm::vec3& rForward, const glm::vec3& rUp) {
  const glm::vec3 forward = glm::normalize(rForward);
  glm::vec3 right = glm::cross(rUp, forward);
  // Looking straight up or down: any right across the view will do.
  if (glm::length(right) < 1e-6f) right = glm::cross(glm::vec3(0.0f, 0.0f, 1.0f), forward);
  // Reached when forward lies along z as well as along rUp, which leaves both cross products
  // without length.
  if (glm::length(right) < 1e-6f) right = glm::vec3(1.0f, 0.0f, 0.0f);
  right = glm::normalize(right);
  const glm::vec3 up = glm::cross(forward, right);
  return glm::normalize(glm::quat_cast(glm::mat3(right, up, forward)));
}
