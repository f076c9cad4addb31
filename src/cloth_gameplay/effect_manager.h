// Reuse of scene objects. EffectManager (a scene singleton) plays the particle effects of EffectType
// from its templates: PlayEffect makes a fresh copy that is destroyed after particleEffectLifetime
// seconds; PlayEffectByPool takes the oldest idle copy of that type (or makes one when none is idle),
// places and activates it (its particle systems play on activation), and after the lifetime puts it
// back: deactivated, under the manager's object, at the back of its type's queue. ObjectsPool hands
// out copies of one template the same way: the oldest idle copy, activated, or a new one; copies come
// back through RecoveryInstance. Pools never shrink and have no upper bound. Copies that died with
// their scene are skipped. A type outside the templates is an error line, never a crash.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/assets/field_codec.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/sequence.h"
#include "game_flow/singleton_mono.h"

enum class EffectType : int32_t { BalloonExplode = 0, WinRainbow = 1 };

class EffectManager final : public Singleton_Mono<EffectManager> {
 public:
  float particleEffectLifetime = 2.0f;                 // seconds an effect lives; >= 0
  std::vector<eng::TemplateRef> particleEffectPrefabs;  // one template per EffectType, in its order

  // The copy, or nullptr (a type without a template, a template that cannot be copied).
  eng::SceneObject* PlayEffect(EffectType rEffectType, const glm::vec3& rPos, const glm::quat& rRotation);
  eng::SceneObject* PlayEffectByPool(EffectType rEffectType, const glm::vec3& rPos, const glm::quat& rRotation);
  // Idle copies of a type waiting in its queue.
  int IdleCount(EffectType rEffectType) const;

 protected:
  void OnFirstActive() override;

 private:
  eng::Sequence RecoveryEffect(int rIndex, eng::Ref<eng::SceneObject> rEffect);
  // The template index of rEffectType, or -1 after an error line.
  int IndexOf(EffectType rEffectType) const;
  void EnsurePools();

  std::vector<std::deque<eng::Ref<eng::SceneObject>>> mAllPoolList;
};

class ObjectsPool final : public eng::Component {
 public:
  eng::TemplateRef prefab;  // what the pool copies (scene data)

  // The oldest idle copy, activated, or a new copy of the template placed as the template is.
  eng::SceneObject* GetInstance();
  // Takes a copy back: at the back of the queue, deactivated, under the pool's object (its world
  // placement kept).
  void RecoveryInstance(eng::SceneObject& rObject);
  int IdleCount() const { return static_cast<int>(mPoolInstanceQueue.size()); }

 private:
  std::deque<eng::Ref<eng::SceneObject>> mPoolInstanceQueue;
};
