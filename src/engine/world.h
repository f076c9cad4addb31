// The World is one running game: its live scene objects (the loaded scene and the persistent set),
// the component hook lists, scenes, time, input, timed sequences, tweens and random numbers.
// It owns every live object; destruction and scene loads requested during a frame happen at the end
// of that frame (see frame_loop.h for the frame order). Services it does not own (the preferences
// store, the resources store as scene source) are attached by whoever owns them and must outlive it.
// Destroying the World frees everything without running hooks.
// One World at a time is "current" (the last one built), for the game's static facades.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input.h"
#include "engine/random.h"
#include "engine/scene_object.h"
#include "engine/sequence.h"
#include "engine/time.h"
#include "engine/world_system.h"

namespace eng {

class PrefsStore;
class TweenSystem;

// Builds scenes from the asset documents; implemented by the resources store. A build returns
// detached roots (nothing live yet) or nothing after logging why, so a failed load changes nothing.
class SceneSource {
 public:
  virtual ~SceneSource() = default;
  virtual int SceneCount() const = 0;
  virtual std::string SceneName(int rBuildIndex) const = 0;
  virtual std::optional<std::vector<std::unique_ptr<SceneObject>>> BuildScene(World& rWorld, std::string_view rName) = 0;
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World* Current();

  // --- objects ---
  // A live object: a root of the active scene, or the last child of rParent.
  SceneObject& CreateObject(std::string rName, SceneObject* rParent = nullptr);
  // An object outside the world (for loaders and templates); it runs no hooks until attached.
  std::unique_ptr<SceneObject> CreateDetached(std::string rName);
  // Makes a detached tree live under rParent (nullptr: a root of the active scene) as its last child,
  // then runs the creation and activation hooks of its active part, parents first.
  SceneObject& Attach(std::unique_ptr<SceneObject> rTree, SceneObject* rParent = nullptr);
  // Requests destruction of the object and its children at the end of this frame, or once rDelay
  // seconds of game time have passed. A second request keeps the earlier time.
  void Destroy(SceneObject& rObject, float rDelay = 0.0f);
  // Moves the root of rObject's tree into the persistent set, which scene loads keep.
  void MarkPersistent(SceneObject& rObject);

  // The first active object with that name in the loaded scenes (depth-first, roots in order); a
  // name containing '/' is a path from a root.
  SceneObject* FindObject(std::string_view rName) const;
  template <class T>
  T* FindComponent() const {
    for (const auto& root : mRoots) {
      if (T* found = root->GetComponentInChildren<T>(false)) return found;
    }
    return nullptr;
  }
  std::span<const std::unique_ptr<SceneObject>> Roots() const { return mRoots; }

  // --- scenes ---
  void SetSceneSource(SceneSource* rSource) { mSceneSource = rSource; }
  SceneSource* GetSceneSource() const { return mSceneSource; }
  // Both load at the end of the current frame; an unknown name or index logs an error and loads nothing.
  bool LoadScene(std::string_view rName);
  bool LoadScene(int rBuildIndex);
  const std::string& ActiveSceneName() const { return mActiveSceneName; }
  int ActiveSceneIndex() const { return mActiveSceneIndex; }
  // Called after every finished scene load with the scene's name (the trace listens here).
  void AddSceneLoadedListener(std::function<void(const std::string&)> rListener);

  // --- services ---
  Time& GetTime() { return mTime; }
  const Time& GetTime() const { return mTime; }
  Input& GetInput() { return mInput; }
  const Input& GetInput() const { return mInput; }
  SequenceScheduler& Sequences() { return mSequences; }
  const SequenceScheduler& Sequences() const { return mSequences; }
  TweenSystem& Tweens() { return *mTweens; }
  const TweenSystem& Tweens() const { return *mTweens; }
  Random& GetRandom() { return mRandom; }
  void SetPrefs(PrefsStore* rPrefs) { mPrefs = rPrefs; }
  PrefsStore* Prefs() const { return mPrefs; }

  glm::vec2 ScreenSize() const { return mScreenSize; }
  void SetScreenSize(glm::vec2 rSize) { mScreenSize = rSize; }

  // The systems this World owns (the UI pointer system, the cloth solver, ...): see world_system.h.
  WorldSystems& Systems() { return mSystems; }
  const WorldSystems& Systems() const { return mSystems; }

  // --- the frame (frame_loop.cpp) ---
  // Runs one frame of rUnscaledDelta seconds with the platform's pointer events of this frame.
  void RunFrame(float rUnscaledDelta, std::span<const PointerEvent> rEvents = {});

  // Counts for tests and benchmarks. The frame and physics-step lists hold the live components that
  // have such a hook (see component.h); the others drop out after their first visit.
  int LiveComponentCount() const { return static_cast<int>(mComponents.size()); }
  int FrameListSize() const { return static_cast<int>(mFrameList.size()); }
  int PhysicsListSize() const { return static_cast<int>(mPhysicsList.size()); }

 private:
  friend class SceneObject;

  struct PendingDestroy {
    Ref<SceneObject> target;
    double dueTime;
  };

  // The components an activity change turned on and off. Changes nest (a hook activates another
  // object), so each level of nesting borrows its own pair, kept with its capacity for the next.
  struct HookLists {
    std::vector<Ref<Component>> on;
    std::vector<Ref<Component>> off;
  };
  class HookScratch {
   public:
    explicit HookScratch(World& rWorld);
    ~HookScratch();
    HookScratch(const HookScratch&) = delete;
    HookScratch& operator=(const HookScratch&) = delete;
    std::vector<Ref<Component>>& On() { return mLists->on; }
    std::vector<Ref<Component>>& Off() { return mLists->off; }

   private:
    World& mWorld;
    HookLists* mLists;
  };

  static void MarkDestroying(SceneObject& rNode);
  void OnComponentAdded(Component& rComponent);
  void RunHooksTurnedOn(const std::vector<Ref<Component>>& rTurnedOn);
  void RunHooksTurnedOff(const std::vector<Ref<Component>>& rTurnedOff);

  void StepPhysics(float rScaledDelta);
  void StepFirstActive();
  void StepFrameUpdate();
  // Calls rCall on each started, active component of rList; drops those whose base hook ran.
  template <class TCall>
  void VisitHooked(std::vector<Component*>& rList, bool Component::*rNoHook, TCall rCall);
  void StepEndOfFrame();
  void DestroyNow(std::vector<SceneObject*>& rTargets);
  void ExecuteSceneLoad();
  std::unique_ptr<SceneObject>* FindOwnerSlot(SceneObject& rObject);

  std::vector<std::unique_ptr<SceneObject>> mRoots;
  std::vector<Component*> mComponents;     // live components that had OnCreated, creation order
  std::vector<Component*> mPendingStart;   // created, waiting for OnFirstActive
  std::vector<Component*> mFrameList;      // creation order; those without OnFrame drop out
  std::vector<Component*> mPhysicsList;    // creation order; those without OnPhysicsStep drop out
  std::vector<PendingDestroy> mPendingDestroy;
  std::vector<std::unique_ptr<HookLists>> mHookScratch;  // by nesting depth
  size_t mHookDepth = 0;
  // End-of-frame scratch, kept for its capacity (the end of a frame never nests).
  std::vector<PendingDestroy> mLaterDestroy;
  std::vector<SceneObject*> mDueDestroy;
  std::vector<SceneObject*> mDestroyNodes;
  std::vector<Component*> mDestroyFresh;
  std::vector<std::unique_ptr<SceneObject>> mDoomed;

  SceneSource* mSceneSource = nullptr;
  std::string mActiveSceneName;
  int mActiveSceneIndex = -1;
  int mActiveSceneHandle = 1;  // 0 is the persistent set
  std::optional<int> mRequestedScene;
  std::vector<std::function<void(const std::string&)>> mSceneLoadedListeners;

  Time mTime;
  Input mInput;
  SequenceScheduler mSequences;
  std::unique_ptr<TweenSystem> mTweens;
  Random mRandom;
  PrefsStore* mPrefs = nullptr;
  glm::vec2 mScreenSize{540.0f, 960.0f};
  // Last member: destroyed first, but ~World frees the scene objects before it (see world_system.h).
  WorldSystems mSystems{*this};
};

}  // namespace eng
