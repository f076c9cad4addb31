/*
 * Plays effects from templates and recycles scene objects through queues of idle copies. A pooled
 * effect leaves its queue when played, and a timed sequence returns it after its lifetime, so a
 * playing copy cannot be handed out again. The queues hold refs, and TakeIdle drops entries whose
 * object has died. ObjectsPool shares that step but waits for its user to return copies.
 */
#include "cloth_gameplay/effect_manager.h"

#include <string>

#include "engine/assets/resources_store.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace {

// The oldest idle copy that still lives, taken out of the queue; nullptr when none is left.
eng::SceneObject* TakeIdle(std::deque<eng::Ref<eng::SceneObject>>& rQueue) {
  while (!rQueue.empty()) {
    eng::SceneObject* object = rQueue.front().Get();
    rQueue.pop_front();
    if (object != nullptr && !object->IsDestroying()) return object;
  }
  return nullptr;
}

}  // namespace

void EffectManager::OnFirstActive() { EnsurePools(); }

void EffectManager::EnsurePools() {
  // Resizing keeps the queues already filled at their indexes. PlayEffectByPool calls this as
  // well, so it does not depend on OnFirstActive having run.
  if (mAllPoolList.size() != particleEffectPrefabs.size()) mAllPoolList.resize(particleEffectPrefabs.size());
}

int EffectManager::IndexOf(EffectType rEffectType) const {
  const int index = static_cast<int>(rEffectType);
  if (index < 0 || index >= static_cast<int>(particleEffectPrefabs.size()) || particleEffectPrefabs[static_cast<size_t>(index)] == nullptr) {
    eng::Log::Error("EffectManager '" + Owner().Path() + "': no effect template for effect type " + std::to_string(index) +
                        " (it has " + std::to_string(particleEffectPrefabs.size()) + ")",
                    &Owner());
    return -1;
  }
  return index;
}

eng::SceneObject* EffectManager::PlayEffect(EffectType rEffectType, const glm::vec3& rPos, const glm::quat& rRotation) {
  const int index = IndexOf(rEffectType);
  if (index < 0) return nullptr;
  eng::SceneObject* copy = eng::InstantiateTemplate(GetWorld(), particleEffectPrefabs[static_cast<size_t>(index)], rPos, rRotation);
  if (copy != nullptr) GetWorld().Destroy(*copy, particleEffectLifetime);
  return copy;
}

eng::SceneObject* EffectManager::PlayEffectByPool(EffectType rEffectType, const glm::vec3& rPos, const glm::quat& rRotation) {
  const int index = IndexOf(rEffectType);
  if (index < 0) return nullptr;
  EnsurePools();
  eng::SceneObject* copy = TakeIdle(mAllPoolList[static_cast<size_t>(index)]);
  if (copy == nullptr) {
    copy = eng::InstantiateTemplate(GetWorld(), particleEffectPrefabs[static_cast<size_t>(index)], rPos, rRotation);
    if (copy == nullptr) return nullptr;
  } else {
    // Placed before it is activated, because activation starts its particles and they should begin
    // at the new spot.
    copy->GetTransform().SetPosition(rPos);
    copy->GetTransform().SetRotation(rRotation);
    copy->SetActive(true);
  }
  StartSequence(RecoveryEffect(index, copy));
  return copy;
}

// Holds a ref and not a pointer, since the copy may be destroyed during the wait; it is then not
// queued.
eng::Sequence EffectManager::RecoveryEffect(int rIndex, eng::Ref<eng::SceneObject> rEffect) {
  co_await eng::Wait(particleEffectLifetime);
  eng::SceneObject* effect = rEffect.Get();
  if (effect == nullptr || effect->IsDestroying()) co_return;
  mAllPoolList[static_cast<size_t>(rIndex)].push_back(rEffect);
  effect->SetActive(false);
  effect->SetParent(&Owner(), true);
}

// Counts queue entries, including those whose object has died until TakeIdle reaches them. A
// negative type turns into a huge index and gives 0.
int EffectManager::IdleCount(EffectType rEffectType) const {
  const size_t index = static_cast<size_t>(rEffectType);
  return index < mAllPoolList.size() ? static_cast<int>(mAllPoolList[index].size()) : 0;
}

eng::SceneObject* ObjectsPool::GetInstance() {
  // Idle copies come before the template check, so they are handed out even without a template. A
  // reused copy keeps its last placement and stays under the pool until the caller moves it.
  if (eng::SceneObject* idle = TakeIdle(mPoolInstanceQueue)) {
    idle->SetActive(true);
    return idle;
  }
  if (prefab == nullptr) {
    eng::Log::Error("ObjectsPool '" + Owner().Path() + "' has no template to copy", &Owner());
    return nullptr;
  }
  return eng::InstantiateTemplate(GetWorld(), prefab, nullptr);
}

// Return a copy once per GetInstance: the queue does not look for duplicates, and a second entry
// would hand the same object to two users.
void ObjectsPool::RecoveryInstance(eng::SceneObject& rObject) {
  mPoolInstanceQueue.emplace_back(&rObject);
  rObject.SetActive(false);
  rObject.SetParent(&Owner(), true);
}
