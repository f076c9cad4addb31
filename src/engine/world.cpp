#include "engine/world.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/tween/tween_system.h"

namespace eng {
namespace {

World* gCurrent = nullptr;

// Hooks may destroy objects that destroy objects...; past this many rounds in one end of frame the
// rest waits for the next frame rather than looping forever.
constexpr int kMaxDestroyRounds = 64;

SceneObject* FindActiveByName(const SceneObject& rNode, std::string_view rName) {
  if (!rNode.ActiveInHierarchy()) return nullptr;
  if (rNode.Name() == rName) return const_cast<SceneObject*>(&rNode);
  for (const auto& child : rNode.Children()) {
    if (SceneObject* found = FindActiveByName(*child, rName)) return found;
  }
  return nullptr;
}

void CollectSubtree(SceneObject& rNode, std::vector<SceneObject*>& rOut) {
  rOut.push_back(&rNode);
  for (const auto& child : rNode.Children()) CollectSubtree(*child, rOut);
}

}  // namespace

World::World() : mTweens(std::make_unique<TweenSystem>()) { gCurrent = this; }

World::~World() {
  // Teardown frees everything without running hooks: at exit every change is already stored, and
  // hooks must not reach state (a test's locals, a closed log file) that is gone by now.
  mComponents.clear();
  mPendingStart.clear();
  std::vector<std::unique_ptr<SceneObject>> roots = std::move(mRoots);
  for (auto& root : roots) {
    std::vector<SceneObject*> nodes;
    CollectSubtree(*root, nodes);
    for (SceneObject* node : nodes) {
      for (const auto& component : node->mComponents) component->mDead = true;
    }
  }
  roots.clear();
  mSystems.Clear();
  if (gCurrent == this) gCurrent = nullptr;
}

World* World::Current() { return gCurrent; }

void World::MarkDestroying(SceneObject& rNode) {
  rNode.mDestroying = true;
  for (const auto& child : rNode.Children()) MarkDestroying(*child);
}

World::HookScratch::HookScratch(World& rWorld) : mWorld(rWorld) {
  if (mWorld.mHookDepth == mWorld.mHookScratch.size()) mWorld.mHookScratch.push_back(std::make_unique<HookLists>());
  mLists = mWorld.mHookScratch[mWorld.mHookDepth++].get();
}

World::HookScratch::~HookScratch() {
  mLists->on.clear();
  mLists->off.clear();
  --mWorld.mHookDepth;
}

SceneObject& World::CreateObject(std::string rName, SceneObject* rParent) {
  return Attach(CreateDetached(std::move(rName)), rParent);
}

std::unique_ptr<SceneObject> World::CreateDetached(std::string rName) {
  return std::make_unique<SceneObject>(*this, std::move(rName));
}

SceneObject& World::Attach(std::unique_ptr<SceneObject> rTree, SceneObject* rParent) {
  SceneObject& tree = *rTree;
  if (rParent != nullptr && !rParent->mLive) {
    // Not live: plain adoption, no hooks.
    return rParent->AdoptChild(std::move(rTree));
  }
  if (rParent != nullptr) {
    tree.mParent = rParent;
    rParent->mChildren.push_back(std::move(rTree));
  } else {
    tree.mParent = nullptr;
    tree.mSceneHandle = mActiveSceneHandle;
    mRoots.push_back(std::move(rTree));
  }
  tree.SetLiveRecursive(true);
  HookScratch lists(*this);
  tree.RecomputeActive(rParent == nullptr || rParent->mActiveInHierarchy, lists.On(), lists.Off());
  RunHooksTurnedOn(lists.On());
  return tree;
}

void World::Destroy(SceneObject& rObject, float rDelay) {
  if (!rObject.mLive) {
    Log::Error("'" + rObject.Name() + "' is not in the world and cannot be destroyed there", &rObject);
    return;
  }
  if (rDelay <= 0.0f) {
    // From now on the object and its children get no more updates, first-active hooks or sequence
    // steps; their destroyed hooks run at the end of the frame.
    MarkDestroying(rObject);
  }
  mPendingDestroy.push_back({Ref<SceneObject>(&rObject), mTime.time + static_cast<double>(std::max(rDelay, 0.0f))});
}

void World::MarkPersistent(SceneObject& rObject) {
  if (!rObject.mLive) return;
  rObject.Root().mSceneHandle = 0;
}

SceneObject* World::FindObject(std::string_view rName) const {
  const size_t slash = rName.find('/');
  if (slash != std::string_view::npos) {
    const std::string_view rootName = rName.substr(0, slash);
    for (const auto& root : mRoots) {
      if (root->Name() != rootName || !root->ActiveInHierarchy()) continue;
      SceneObject* found = root->Find(rName.substr(slash + 1));
      if (found != nullptr && found->ActiveInHierarchy()) return found;
    }
    return nullptr;
  }
  for (const auto& root : mRoots) {
    if (SceneObject* found = FindActiveByName(*root, rName)) return found;
  }
  return nullptr;
}

bool World::LoadScene(std::string_view rName) {
  if (mSceneSource == nullptr) {
    Log::Error("cannot load scene '" + std::string(rName) + "': no scene source is set");
    return false;
  }
  for (int i = 0; i < mSceneSource->SceneCount(); ++i) {
    if (mSceneSource->SceneName(i) == rName) {
      mRequestedScene = i;
      return true;
    }
  }
  Log::Error("cannot load scene '" + std::string(rName) + "': it is not in the build list");
  return false;
}

bool World::LoadScene(int rBuildIndex) {
  if (mSceneSource == nullptr || rBuildIndex < 0 || rBuildIndex >= mSceneSource->SceneCount()) {
    Log::Error("cannot load scene at build index " + std::to_string(rBuildIndex) + ": no such scene");
    return false;
  }
  mRequestedScene = rBuildIndex;
  return true;
}

void World::AddSceneLoadedListener(std::function<void(const std::string&)> rListener) {
  mSceneLoadedListeners.push_back(std::move(rListener));
}

void World::RunHooksTurnedOn(const std::vector<Ref<Component>>& rTurnedOn) {
  for (const Ref<Component>& ref : rTurnedOn) {
    Component* component = ref.Get();
    if (component == nullptr || component->mDead) continue;
    SceneObject& owner = component->Owner();
    if (!owner.mActiveInHierarchy || owner.mDestroying) continue;
    if (!component->mCreated) {
      component->mCreated = true;
      mComponents.push_back(component);
      mPendingStart.push_back(component);
      mFrameList.push_back(component);
      mPhysicsList.push_back(component);
      component->OnCreated();
      if (!owner.mActiveInHierarchy || component->mDead) continue;
    }
    if (!component->mActivated) {
      component->mActivated = true;
      component->OnActivated();
    }
  }
}

void World::RunHooksTurnedOff(const std::vector<Ref<Component>>& rTurnedOff) {
  for (const Ref<Component>& ref : rTurnedOff) {
    Component* component = ref.Get();
    if (component == nullptr || !component->mActivated) continue;
    if (component->Owner().mActiveInHierarchy) continue;
    component->mActivated = false;
    component->OnDeactivated();
  }
}

void World::StepPhysics(float rScaledDelta) {
  mTime.physicsAccumulator += static_cast<double>(rScaledDelta);
  constexpr double kStep = Time::kFixedStep;
  // A hair of tolerance so that 0.02 s of frames summed in floating point still makes its step.
  while (mTime.physicsAccumulator >= kStep - 1e-9) {
    mTime.physicsAccumulator -= kStep;
    ++mTime.physicsStepCount;
    VisitHooked(mPhysicsList, &Component::mNoPhysicsHook, [](Component& rComponent) { rComponent.OnPhysicsStep(); });
    mSystems.Run(EFrameStage::PhysicsStep, Time::kFixedStep);
  }
  if (mTime.physicsAccumulator < 0.0) mTime.physicsAccumulator = 0.0;
}

void World::StepFirstActive() {
  const size_t count = mPendingStart.size();
  size_t write = 0;
  for (size_t i = 0; i < count; ++i) {
    Component* component = mPendingStart[i];
    if (component->mDead || component->mStarted) continue;
    if (!component->Owner().mActiveInHierarchy || component->Owner().mDestroying) {
      mPendingStart[write++] = component;  // waits until its object is active
      continue;
    }
    component->mStarted = true;
    component->OnFirstActive();
  }
  // Entries appended during the loop (components created by OnFirstActive) sit past `count`.
  mPendingStart.erase(mPendingStart.begin() + static_cast<std::ptrdiff_t>(write),
                      mPendingStart.begin() + static_cast<std::ptrdiff_t>(count));
}

template <class TCall>
void World::VisitHooked(std::vector<Component*>& rList, bool Component::*rNoHook, TCall rCall) {
  const size_t count = rList.size();
  bool dropped = false;
  for (size_t i = 0; i < count; ++i) {
    Component* component = rList[i];
    if (component->mDead || !component->mStarted || !component->Owner().mActiveInHierarchy ||
        component->Owner().mDestroying) {
      continue;
    }
    rCall(*component);
    // The base hook ran: this component has none of its own and leaves the list after the walk.
    dropped = dropped || component->*rNoHook;
  }
  if (dropped) {
    std::erase_if(rList, [rNoHook](const Component* rComponent) { return rComponent->*rNoHook; });
  }
}

void World::StepFrameUpdate() {
  VisitHooked(mFrameList, &Component::mNoFrameHook, [](Component& rComponent) { rComponent.OnFrame(); });
}

void World::DestroyNow(std::vector<SceneObject*>& rTargets) {
  // Phase 1: hooks. Deactivation, then destruction, parents before children. Hooks may add children
  // to a dying object, so walk again until a walk finds nothing new.
  std::vector<SceneObject*>& nodes = mDestroyNodes;
  std::vector<Component*>& fresh = mDestroyFresh;
  for (int round = 0; round < kMaxDestroyRounds; ++round) {
    nodes.clear();
    for (SceneObject* target : rTargets) CollectSubtree(*target, nodes);
    fresh.clear();
    for (SceneObject* node : nodes) {
      node->mDestroying = true;
      for (const auto& component : node->mComponents) {
        if (!component->mDead) fresh.push_back(component.get());
      }
    }
    if (fresh.empty()) break;
    // By index: a hook may destroy further objects, which only queues them.
    for (size_t i = 0; i < fresh.size(); ++i) {
      Component* component = fresh[i];
      if (component->mActivated) {
        component->mActivated = false;
        component->OnDeactivated();
      }
    }
    for (size_t i = 0; i < fresh.size(); ++i) {
      Component* component = fresh[i];
      if (component->mCreated) component->OnDestroyed();
      component->mDead = true;
    }
  }
  nodes.clear();
  fresh.clear();
  // Phase 2: drop every dead component from the hook lists while the pointers are still valid.
  std::erase_if(mComponents, [](const Component* rComponent) { return rComponent->mDead; });
  std::erase_if(mPendingStart, [](const Component* rComponent) { return rComponent->mDead; });
  std::erase_if(mFrameList, [](const Component* rComponent) { return rComponent->mDead; });
  std::erase_if(mPhysicsList, [](const Component* rComponent) { return rComponent->mDead; });
  // Phase 3: free. A target inside another target's subtree goes with its ancestor.
  std::vector<std::unique_ptr<SceneObject>>& doomed = mDoomed;
  for (SceneObject* target : rTargets) {
    if (target->mParent != nullptr && target->mParent->mDestroying) continue;
    if (auto owned = target->DetachFromParent()) doomed.push_back(std::move(owned));
  }
  for (auto& tree : doomed) tree->SetLiveRecursive(false);
  doomed.clear();
}

void World::StepEndOfFrame() {
  std::vector<SceneObject*>& due = mDueDestroy;
  std::vector<PendingDestroy>& later = mLaterDestroy;
  for (int round = 0; round < kMaxDestroyRounds && !mPendingDestroy.empty(); ++round) {
    due.clear();
    later.clear();
    for (const PendingDestroy& pending : mPendingDestroy) {
      SceneObject* target = pending.target.Get();
      if (target == nullptr) continue;
      if (pending.dueTime <= mTime.time) {
        if (std::find(due.begin(), due.end(), target) == due.end()) due.push_back(target);
      } else {
        later.push_back(pending);
      }
    }
    mPendingDestroy.swap(later);  // both keep their capacity
    if (due.empty()) break;
    DestroyNow(due);
  }
  due.clear();
  later.clear();
  if (mRequestedScene) ExecuteSceneLoad();
}

void World::ExecuteSceneLoad() {
  const int index = *mRequestedScene;
  mRequestedScene.reset();
  const std::string name = mSceneSource->SceneName(index);
  auto built = mSceneSource->BuildScene(*this, name);
  if (!built) {
    // The source has logged the one error line that says why (file, place, reason); this only tells
    // what follows from it, so a broken scene costs one error, not two.
    Log::Info("scene '" + name + "' failed to load; the current scene stays");
    return;
  }
  std::vector<SceneObject*> old;
  for (const auto& root : mRoots) {
    if (root->mSceneHandle != 0) old.push_back(root.get());
  }
  DestroyNow(old);
  ++mActiveSceneHandle;
  mActiveSceneName = name;
  mActiveSceneIndex = index;
  for (auto& root : *built) Attach(std::move(root), nullptr);
  for (const auto& listener : mSceneLoadedListeners) listener(name);
}

}  // namespace eng
