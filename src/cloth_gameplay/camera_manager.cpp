/*
 * OnFirstActive captures a start position or an offset once; CancelFocus later tweens back to the
 * one, and OnFrame places its object by the other.
 */
#include "cloth_gameplay/camera_manager.h"

#include "engine/scene_object.h"
#include "engine/tween/tween_system.h"

void CameraManager::OnFirstActive() { mOriPos = GetTransform().Position(); }

void CameraManager::Focus() {
  const eng::SceneObject* target = focusPos.Get();
  if (target == nullptr) return;  // the level check names a camera manager without its focus point
  eng::TweenMove(Owner(), target->GetTransform().Position(), kMoveSeconds).SetEase(eng::EEase::Linear);
}

void CameraManager::CancelFocus() { eng::TweenMove(Owner(), mOriPos, kMoveSeconds).SetEase(eng::EEase::Linear); }

void CameraFollow::OnFirstActive() {
  const eng::SceneObject* target = Target.Get();
  if (target == nullptr) return;
  // Target x 5 and own x 2 store 3; at target x 9, OnFrame sets x 6.
  mOffsetVec3 = target->GetTransform().Position() - GetTransform().Position();
  mHasOffset = true;
}

void CameraFollow::OnFrame() {
  const eng::SceneObject* target = Target.Get();
  // A target assigned only after first activation is not followed, as no offset was stored.
  if (target == nullptr || !mHasOffset) return;
  GetTransform().SetPosition(target->GetTransform().Position() - mOffsetVec3);
}
