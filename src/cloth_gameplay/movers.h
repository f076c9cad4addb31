// Small movers that scenes place for decoration and figures.
// AutoMove shuttles its object's first child back and forth between oriPos and desPos at moveSpeed
// units a second, along the fixed direction from oriPos to desPos taken when it first becomes active.
// It turns within 0.1 of an end, or as soon as the child reaches or passes the plane through that end
// across the path (then it is put back onto that plane): a fast mover, whose step per frame is longer
// than the 0.2 window around an end, and a child placed beside the path both turn there instead of
// leaving for good. Two ends at the same place move nothing (one error line).
// AutoRotate spins its object about its own up, right or forward axis at -rotateSpeed degrees a second.
// Character: Move steps 0.1 along the object's forward, LateralMove adds a world offset, Turn turns
// turnSeed of the remaining way toward a direction (up stays up), Run / StopRun set the animator's
// "Run". Frame time is the World's scaled frame time.
#pragma once

#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/component.h"
#include "engine/handle.h"

namespace eng {
class Animator;
class Transform;
}  // namespace eng

class AutoMove final : public eng::Component {
 public:
  static constexpr float kTurnDistance = 0.1f;

  eng::Ref<eng::SceneObject> oriPos;
  eng::Ref<eng::SceneObject> desPos;
  float moveSpeed = 1.0f;

  bool MovingToDestination() const { return mMoveToDes; }

 protected:
  void OnFirstActive() override;
  void OnFrame() override;

 private:
  bool mMoveToDes = true;
  eng::Ref<eng::SceneObject> mTarget;
  glm::vec3 mDir{0.0f};
  bool mReady = false;
};

enum class ERotateAxis : int32_t { Up = 0, Right = 1, Forward = 2 };

class AutoRotate final : public eng::Component {
 public:
  float rotateSpeed = 1.0f;  // degrees per second
  ERotateAxis axis = ERotateAxis::Forward;

 protected:
  void OnFrame() override;
};

class Character final : public eng::Component {
 public:
  static constexpr float kStep = 0.1f;

  float turnSeed = 0.5f;  // share of the remaining turn done per Turn, 0..1

  void Move();
  void LateralMove(const glm::vec3& rLateralDir);
  void Turn(const glm::vec3& rDir);
  void Run();
  void StopRun();

 protected:
  void OnFirstActive() override;

 private:
  eng::Ref<eng::Animator> mAnimator;
};

// Facing and ground-plane helpers (the ground is the x-z plane).
struct MathTool {
  static constexpr float piDivide180 = 0.017453292f;

  // Facing right: the local y angle is not above 0 (an angle of 180 faces left).
  static bool IsFacingRight(const eng::Transform& rTransform);
  static void FacingRight(eng::Transform& rTransform);
  static void FacingLeft(eng::Transform& rTransform);
  static glm::vec2 GetVector2(const glm::vec3& rVector) { return {rVector.x, rVector.z}; }
  static float GetDistance(const eng::Transform& rA, const eng::Transform& rB);
  static glm::vec2 GetDirection(const eng::Transform& rA, const eng::Transform& rB);
  // The rotation whose forward is rForward and whose up leans toward rUp (left-handed, +z forward).
  static glm::quat LookRotation(const glm::vec3& rForward, const glm::vec3& rUp = glm::vec3(0.0f, 1.0f, 0.0f));
};
