// The level's camera moves. CameraManager (a scene singleton on the camera object) glides the camera
// to the close-up point `focusPos` when the player presses the paper (Focus) and back to where it
// started (CancelFocus), each over 0.5 s, linearly; only the position changes. Neither call stops a
// glide still running from the other: both run to their end and the one started last decides where
// the camera ends. CameraFollow keeps its object at the offset from `Target` that it had when it
// first became active, every frame, without smoothing.
#pragma once

#include <glm/vec3.hpp>

#include "engine/component.h"
#include "engine/handle.h"
#include "game_flow/singleton_mono.h"

class CameraManager final : public Singleton_Mono<CameraManager> {
 public:
  static constexpr float kMoveSeconds = 0.5f;

  eng::Ref<eng::SceneObject> focusPos;  // level data: the close-up position

  void Focus();
  void CancelFocus();
  const glm::vec3& OriginalPosition() const { return mOriPos; }

 protected:
  void OnFirstActive() override;

 private:
  glm::vec3 mOriPos{0.0f};
};

class CameraFollow final : public eng::Component {
 public:
  eng::Ref<eng::SceneObject> Target;  // level data: the object to follow

 protected:
  void OnFirstActive() override;
  void OnFrame() override;

 private:
  glm::vec3 mOffsetVec3{0.0f};
  bool mHasOffset = false;
};
