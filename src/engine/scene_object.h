// Scene objects: named nodes of a tree, each with a transform, components and an own active flag.
// A live object belongs to the World (a scene, or the persistent set); a detached object (built by a
// loader, or a template's prototype held by the resources store) is owned by whoever holds its
// unique_ptr and runs no hooks until it is attached. Parents own their children.
// Identity codes are unique 64-bit numbers, never reused. Destruction is requested through
// World::Destroy and happens at the end of the frame; hold Ref<SceneObject>, never SceneObject*.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/transform.h"

namespace eng {

class World;

class SceneObject final : public Tracked {
 public:
  SceneObject(World& rWorld, std::string rName);
  ~SceneObject() override;

  uint64_t Id() const { return mId; }
  const std::string& Name() const { return mName; }
  void SetName(std::string rName) { mName = std::move(rName); }
  World& GetWorld() const { return *mWorld; }
  Transform& GetTransform() { return mTransform; }
  const Transform& GetTransform() const { return mTransform; }
  int Layer() const { return mLayer; }
  void SetLayer(int rLayer) { mLayer = rLayer; }

  // --- hierarchy ---
  SceneObject* Parent() const { return mParent; }
  SceneObject& Root();
  int ChildCount() const { return static_cast<int>(mChildren.size()); }
  SceneObject* Child(int rIndex) const;
  // "a/b/c" below this object; empty segments are ignored; nullptr when any step is missing.
  SceneObject* Find(std::string_view rPath) const;
  // The path from the root of this object's tree, "Root/Child/Grandchild".
  std::string Path() const;
  bool IsDescendantOf(const SceneObject& rAncestor) const;
  int SiblingIndex() const;
  void SetSiblingIndex(int rIndex);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
  // Moves this object under rParent (nullptr: a root of the active scene) as its last child. With
  // rKeepWorld the world position, rotation and scale stay as they were.
  void SetParent(SceneObject* rParent, bool rKeepWorld = true);
  // Takes ownership of a detached tree as the last child (loaders build trees this way); on a live
  // object this is World::Attach.
  SceneObject& AdoptChild(std::unique_ptr<SceneObject> rChild);

  // --- activity ---
  bool ActiveSelf() const { return mActiveSelf; }
  bool ActiveInHierarchy() const { return mActiveInHierarchy; }
  void SetActive(bool rActive);
  bool IsLive() const { return mLive; }
  bool IsDestroying() const { return mDestroying; }
  bool IsPersistent() const;

  // --- components ---
  template <class T, class... TArgs>
  T& AddComponent(TArgs&&... rArgs) {
    auto component = std::make_unique<T>(std::forward<TArgs>(rArgs)...);
    T& result = *component;
    AddComponentInstance(std::move(component));
    return result;
  }
  // Adds an already built component (used by loaders and cloning); returns it.
  Component& AddComponentInstance(std::unique_ptr<Component> rComponent);

  template <class T>
  T* GetComponent() const {
    for (const auto& component : mComponents) {
      if (auto* typed = dynamic_cast<T*>(component.get())) return typed;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> result;
    for (const auto& component : mComponents) {
      if (auto* typed = dynamic_cast<T*>(component.get())) result.push_back(typed);
    }
    return result;
  }
  // Depth-first, this object first; inactive objects are skipped unless rIncludeInactive.
  template <class T>
  T* GetComponentInChildren(bool rIncludeInactive = false) const {
    if (!rIncludeInactive && !mActiveInHierarchy && mLive) return nullptr;
    if (T* found = GetComponent<T>()) return found;
    for (const auto& child : mChildren) {
      if (T* found = child->GetComponentInChildren<T>(rIncludeInactive)) return found;
    }
    return nullptr;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const SceneObject* node = this; node != nullptr; node = node->mParent) {
      if (T* found = node->GetComponent<T>()) return found;
    }
    return nullptr;
  }
  std::span<const std::unique_ptr<Component>> Components() const { return mComponents; }
  std::span<const std::unique_ptr<SceneObject>> Children() const { return mChildren; }

 private:
  friend class World;

  void RecomputeActive(bool rParentActive, std::vector<Ref<Component>>& rTurnedOn,
                       std::vector<Ref<Component>>& rTurnedOff);
  void SetLiveRecursive(bool rLive);
  std::unique_ptr<SceneObject> DetachFromParent();

  World* mWorld;
  uint64_t mId;
  std::string mName;
  int mLayer = 0;
  Transform mTransform;
  SceneObject* mParent = nullptr;
  std::vector<std::unique_ptr<Component>> mComponents;
  std::vector<std::unique_ptr<SceneObject>> mChildren;
  bool mActiveSelf = true;
  bool mActiveInHierarchy = false;  // computed; false while detached
  bool mLive = false;               // part of the World (a scene or the persistent set)
  bool mDestroying = false;
  int mSceneHandle = 0;             // for roots: the scene it belongs to; 0 = persistent
};

}  // namespace eng
