// Tweens: eased changes of a value over seconds of scaled game time, advanced by the World once per
// frame (step 6, after timed sequences). The World owns the TweenSystem; game code starts tweens with
// the Tween* calls below and keeps TweenHandles. The start value is read at creation. A tween holds its
// target (a value tween: its owner) by weak Ref and ends quietly (no write, no action, no log) at its
// next step once that is destroyed or its destruction requested; inactive targets keep tweening.
// Completion actions run inside Advance and may start and kill tweens; tweens started there first move
// in the next frame. A zero delta (time scale 0) stands every tween still. Advance allocates nothing
// (pooled records, free list); only creation may. Main thread only; a handle outliving its World
// reads as not running.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/handle.h"
#include "engine/scene_object.h"
#include "engine/tween/easing.h"
#include "engine/world.h"

namespace eng {

class TweenSystem;
struct TweenPool;
struct TweenRecord;

// Restart jumps back to the start value at each loop boundary; Yoyo plays the next loop backwards
// (forward, backward, forward ...), mirroring the eased motion.
enum class ELoop { Restart, Yoyo };

// World: the rotation or angles as seen from the scene; Local: relative to the parent.
enum class ESpace { World, Local };

// Names one started tween. Copyable, cheap; reads as not running once the tween completed, was
// killed, or its target (owner) is gone or going, and never names a later tween that reuses the
// same pool slot.
class TweenHandle {
 public:
  TweenHandle() = default;

  bool IsRunning() const;
  // Ends the tween. rComplete false: the value stays where it stands and no action runs. rComplete
  // true: the value jumps to where the last loop ends and the completion action runs (an endless
  // tween jumps to the end of its current leg and runs no action, as endless tweens never complete).
  // Nothing happens for a handle that is not running.
  void Kill(bool rComplete = false) const;

 protected:
  friend class TweenSystem;
  TweenHandle(const TweenSystem& rSystem, uint32_t rIndex, uint32_t rGeneration);

  Ref<TweenSystem> mSystem;
  uint32_t mIndex = 0;
  uint32_t mGeneration = 0;  // 0 never names a tween
};

// What the creating calls return: the handle plus setters for the tween's options. Call the setters
// in the creating expression; they change nothing once the tween has ended. Bad values log an error
// naming the option and leave it as it was.
class TweenBuilder : public TweenHandle {
 public:
  TweenBuilder() = default;

  // The curve of every loop; OutQuad unless set.
  TweenBuilder& SetEase(EEase rEase);
  // rCount loops of the duration each (1 by default), or -1 for endless. Endless tweens never run
  // their completion action.
  TweenBuilder& SetLoops(int rCount, ELoop rMode = ELoop::Restart);
  // Runs once when the last loop ends (or on Kill(true)), after the end value is written.
  TweenBuilder& OnComplete(std::function<void()> rAction);

 private:
  friend class TweenSystem;
  using TweenHandle::TweenHandle;
};

class TweenSystem final : public Tracked {
 public:
  TweenSystem();
  ~TweenSystem() override;
  TweenSystem(const TweenSystem&) = delete;
  TweenSystem& operator=(const TweenSystem&) = delete;

  // --- transform tweens; rDuration in seconds of game time (>= 0) ---
  // World position to rTo.
  TweenBuilder Move(SceneObject& rTarget, glm::vec3 rTo, float rDuration);
  // World height (world y) only; the world x and z stay whatever they are at each step.
  TweenBuilder MoveY(SceneObject& rTarget, float rToY, float rDuration);
  // Local scale to rTo; ScaleY changes the local y scale only.
  TweenBuilder Scale(SceneObject& rTarget, glm::vec3 rTo, float rDuration);
  TweenBuilder ScaleY(SceneObject& rTarget, float rToY, float rDuration);
  // Rotation to rTo along the shortest arc (quaternion slerp, overshooting easings extrapolate on
  // the same arc). A target 360 degrees away is the same rotation: nothing turns. Use Spin for turns.
  TweenBuilder Rotate(SceneObject& rTarget, glm::quat rTo, float rDuration, ESpace rSpace = ESpace::World);
  // Euler angles (degrees, see transform.h) from the current ones to the current ones plus rBy,
  // each angle interpolated on its own, so 720 about y turns twice. A change of y turns about the
  // parent's (or the world's) up axis, a change of z about the object's own forward axis.
  TweenBuilder Spin(SceneObject& rTarget, glm::vec3 rByDegrees, float rDuration, ESpace rSpace = ESpace::Local);

  // --- value tweens: rSetter gets the eased value at each step while rOwner lives ---
  // rOwner is what the setter writes into (a component, a scene object, any Tracked thing); the
  // setter may hold a raw pointer to it, since it is never called once rOwner is gone or, for a
  // component or object, once its destruction was requested.
  TweenBuilder Float(const Tracked& rOwner, float rFrom, float rTo, float rDuration, std::function<void(float)> rSetter);
  // Generic vectors for values other modules own; rGetter is called once, now, for the start value.
  // The UI layer's anchored position, for example:
  //   return TweenVec2(rRect, [r = &rRect] { return r->AnchoredPosition(); },
  //                    [r = &rRect](glm::vec2 rValue) { r->SetAnchoredPosition(rValue); }, rTo, rDuration);
  TweenBuilder Vec2(const Tracked& rOwner, const std::function<glm::vec2()>& rGetter,
                    std::function<void(glm::vec2)> rSetter, glm::vec2 rTo, float rDuration);
  TweenBuilder Vec3(const Tracked& rOwner, const std::function<glm::vec3()>& rGetter,
                    std::function<void(glm::vec3)> rSetter, glm::vec3 rTo, float rDuration);

  // Advances every running tween by rDelta seconds of scaled game time, in start order, and runs
  // completion actions. A long delta runs through every loop it covers. Called by the frame loop.
  void Advance(float rDelta);

  // Kills every running tween whose target or owner is rTarget (see TweenHandle::Kill).
  void KillAllOn(const Tracked& rTarget, bool rComplete = false);
  // Tweens that would step in the next pass (running, target alive).
  int RunningCount() const;
  // Records taken from the pool and not yet given back: running ones, and finished or killed ones
  // the next pass sweeps. What the pool keeps for reuse is not counted.
  int HeldRecordCount() const;
  // Grows the pool ahead of time so that starting up to rCount tweens allocates no records.
  void Reserve(size_t rCount);

 private:
  friend class TweenHandle;
  friend class TweenBuilder;

  // Checks what every tween needs (a duration, finite values), takes a pooled record and moves
  // rRecord's contents in; rWhat names the call in error lines.
  TweenBuilder Start(TweenRecord&& rRecord, std::string_view rWhat);

  std::unique_ptr<TweenPool> mPool;
};

// --- the calls game code uses; each reaches the target's World ---
inline TweenBuilder TweenMove(SceneObject& rTarget, glm::vec3 rTo, float rDuration) {
  return rTarget.GetWorld().Tweens().Move(rTarget, rTo, rDuration);
}
inline TweenBuilder TweenMoveY(SceneObject& rTarget, float rToY, float rDuration) {
  return rTarget.GetWorld().Tweens().MoveY(rTarget, rToY, rDuration);
}
inline TweenBuilder TweenScale(SceneObject& rTarget, glm::vec3 rTo, float rDuration) {
  return rTarget.GetWorld().Tweens().Scale(rTarget, rTo, rDuration);
}
inline TweenBuilder TweenScaleY(SceneObject& rTarget, float rToY, float rDuration) {
  return rTarget.GetWorld().Tweens().ScaleY(rTarget, rToY, rDuration);
}
// Rotation to Euler angles rToDegrees, along the shortest arc (see TweenSystem::Rotate).
inline TweenBuilder TweenRotate(SceneObject& rTarget, glm::vec3 rToDegrees, float rDuration,
                                ESpace rSpace = ESpace::World) {
  return rTarget.GetWorld().Tweens().Rotate(rTarget, EulerToQuat(rToDegrees), rDuration, rSpace);
}
inline TweenBuilder TweenRotate(SceneObject& rTarget, glm::quat rTo, float rDuration, ESpace rSpace = ESpace::World) {
  return rTarget.GetWorld().Tweens().Rotate(rTarget, rTo, rDuration, rSpace);
}
inline TweenBuilder TweenSpin(SceneObject& rTarget, glm::vec3 rByDegrees, float rDuration,
                              ESpace rSpace = ESpace::Local) {
  return rTarget.GetWorld().Tweens().Spin(rTarget, rByDegrees, rDuration, rSpace);
}

// A component or scene object that knows its World owns the value.
template <class TOwner>
concept TweenOwner = std::derived_from<TOwner, Tracked> && requires(const TOwner& rOwner) {
  { rOwner.GetWorld() } -> std::same_as<World&>;
};

template <TweenOwner TOwner>
TweenBuilder TweenFloat(const TOwner& rOwner, float rFrom, float rTo, float rDuration, std::function<void(float)> rSetter) {
  return rOwner.GetWorld().Tweens().Float(rOwner, rFrom, rTo, rDuration, std::move(rSetter));
}
template <TweenOwner TOwner>
TweenBuilder TweenVec2(const TOwner& rOwner, const std::function<glm::vec2()>& rGetter,
                       std::function<void(glm::vec2)> rSetter, glm::vec2 rTo, float rDuration) {
  return rOwner.GetWorld().Tweens().Vec2(rOwner, rGetter, std::move(rSetter), rTo, rDuration);
}
template <TweenOwner TOwner>
TweenBuilder TweenVec3(const TOwner& rOwner, const std::function<glm::vec3()>& rGetter,
                       std::function<void(glm::vec3)> rSetter, glm::vec3 rTo, float rDuration) {
  return rOwner.GetWorld().Tweens().Vec3(rOwner, rGetter, std::move(rSetter), rTo, rDuration);
}

}  // namespace eng
