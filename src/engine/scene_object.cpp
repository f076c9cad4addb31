/*
 * Keeps a tree in which parents own their children and children point back at their parent, while
 * live roots sit in the World's own list. A move takes the owning pointer out of one list and puts
 * it into another; RecomputeActive then walks the subtree and collects the components whose state
 * flipped. Hooks run only after that walk, those turned off before those turned on, so they meet a
 * tree whose links and flags are already settled. In a detached tree, links and flags change
 * without hooks.
 */
#include "engine/scene_object.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/world.h"

namespace eng {
namespace {

// Ids start at 1, so 0 is never given out. The counter is not synchronised: objects have to be
// constructed on one thread.
uint64_t NextObjectId() {
  static uint64_t next = 0;
  return ++next;
}

}  // namespace

SceneObject::SceneObject(World& rWorld, std::string rName)
    : mWorld(&rWorld), mId(NextObjectId()), mName(std::move(rName)), mTransform(*this) {}

SceneObject::~SceneObject() {
  // Children go first, so their components are destroyed while this object's components still
  // exist.
  mChildren.clear();
  // Components go last-added first, while this object (their owner) is still whole.
  while (!mComponents.empty()) mComponents.pop_back();
}

SceneObject& SceneObject::Root() {
  SceneObject* node = this;
  while (node->mParent != nullptr) node = node->mParent;
  return *node;
}

SceneObject* SceneObject::Child(int rIndex) const {
  if (rIndex < 0 || rIndex >= ChildCount()) return nullptr;
  return mChildren[static_cast<size_t>(rIndex)].get();
}

// For "a//b" the segments are "a", "" and "b"; the empty one is skipped. An empty path returns
// this object. Among children of the same name the first wins, and inactive ones are found too.
SceneObject* SceneObject::Find(std::string_view rPath) const {
  const SceneObject* node = this;
  size_t start = 0;
  while (start <= rPath.size()) {
    size_t end = rPath.find('/', start);
    if (end == std::string_view::npos) end = rPath.size();
    const std::string_view segment = rPath.substr(start, end - start);
    if (!segment.empty()) {
      const SceneObject* next = nullptr;
      for (const auto& child : node->mChildren) {
        if (child->mName == segment) {
          next = child.get();
          break;
        }
      }
      if (next == nullptr) return nullptr;
      node = next;
    }
    start = end + 1;
  }
  return const_cast<SceneObject*>(node);
}

std::string SceneObject::Path() const {
  std::string path = mName;
  for (const SceneObject* node = mParent; node != nullptr; node = node->mParent) path = node->mName + "/" + path;
  return path;
}

bool SceneObject::IsDescendantOf(const SceneObject& rAncestor) const {
  // Starts at the parent, so an object is not its own descendant; SetParent tests that case
  // separately.
  for (const SceneObject* node = mParent; node != nullptr; node = node->mParent) {
    if (node == &rAncestor) return true;
  }
  return false;
}

bool SceneObject::IsPersistent() const {
  const SceneObject* node = this;
  while (node->mParent != nullptr) node = node->mParent;
  // The scene handle counts only on the root. A detached root may hold 0 as well, which is why
  // mLive is tested.
  return mLive && node->mSceneHandle == 0;
}

int SceneObject::SiblingIndex() const {
  const auto& siblings = mParent != nullptr ? mParent->mChildren : mWorld->mRoots;
  for (size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i].get() == this) return static_cast<int>(i);
  }
  return 0;  // a detached root is alone among its siblings
}

void SceneObject::SetSiblingIndex(int rIndex) {
  // A detached root is in no list, so there is nothing to reorder.
  if (mParent == nullptr && !mLive) return;
  auto& siblings = mParent != nullptr ? mParent->mChildren : mWorld->mRoots;
  const int current = SiblingIndex();
  // The clamp lets SetAsLastSibling pass a huge index.
  const int target = std::clamp(rIndex, 0, static_cast<int>(siblings.size()) - 1);
  if (current == target) return;
  auto from = siblings.begin() + current;
  auto to = siblings.begin() + target;
  // Rotating keeps the others in order. In A B C D, moving A to 2 gives B C A D; moving D to 1
  // gives A D B C.
  if (current < target) {
    std::rotate(from, from + 1, to + 1);
  } else {
    std::rotate(to, from, from + 1);
  }
}

// The result is the object's only owner: dropping it destroys the object. Null means it was in no
// list.
std::unique_ptr<SceneObject> SceneObject::DetachFromParent() {
  auto& siblings = mParent != nullptr ? mParent->mChildren : mWorld->mRoots;
  auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& rChild) { return rChild.get() == this; });
  if (it == siblings.end()) return nullptr;
  std::unique_ptr<SceneObject> self = std::move(*it);
  siblings.erase(it);
  mParent = nullptr;
  return self;
}

void SceneObject::SetParent(SceneObject* rParent, bool rKeepWorld) {
  if (rParent == mParent) return;
  if (rParent == this || (rParent != nullptr && rParent->IsDescendantOf(*this))) {
    Log::Error("'" + mName + "' cannot become a child of its own descendant '" + rParent->mName + "'", this);
    return;
  }
  if (!mLive && mParent == nullptr) {
    Log::Error("'" + mName + "' is a detached root; attach it through the World", this);
    return;
  }
  if (rParent != nullptr && rParent->mLive != mLive) {
    Log::Error("'" + mName + "' and '" + rParent->mName + "' are not in the same world", this);
    return;
  }
  // Read before detaching, because the world pose depends on the old parents.
  const glm::vec3 worldPosition = mTransform.Position();
  const glm::quat worldRotation = mTransform.Rotation();
  const glm::mat3 worldLinear(mTransform.LocalToWorld());

  std::unique_ptr<SceneObject> self = DetachFromParent();
  if (rParent != nullptr) {
    mParent = rParent;
    rParent->mChildren.push_back(std::move(self));
  } else {
    // A former child takes the active scene's handle, as it is now a root itself.
    mSceneHandle = mWorld->mActiveSceneHandle;
    mWorld->mRoots.push_back(std::move(self));
  }
  if (rKeepWorld) {
    mTransform.SetPosition(worldPosition);
    mTransform.SetRotation(worldRotation);
    mTransform.SetLocalScale(mTransform.LocalScaleFor(worldLinear));
  }
  if (!mLive) return;
  World::HookScratch lists(*mWorld);
  RecomputeActive(rParent == nullptr || rParent->mActiveInHierarchy, lists.On(), lists.Off());
  mWorld->RunHooksTurnedOff(lists.Off());
  mWorld->RunHooksTurnedOn(lists.On());
}

void SceneObject::SetActive(bool rActive) {
  if (mActiveSelf == rActive) return;
  mActiveSelf = rActive;
  if (!mLive) return;
  World::HookScratch lists(*mWorld);
  RecomputeActive(mParent == nullptr || mParent->mActiveInHierarchy, lists.On(), lists.Off());
  mWorld->RunHooksTurnedOff(lists.Off());
  mWorld->RunHooksTurnedOn(lists.On());
}

void SceneObject::RecomputeActive(bool rParentActive, std::vector<Ref<Component>>& rTurnedOn,
                                  std::vector<Ref<Component>>& rTurnedOff) {
  const bool active = rParentActive && mActiveSelf && mLive;
  // An unchanged result ends the walk, since nothing below can differ either: when a parent goes
  // off, a child that was already off is skipped with its whole subtree.
  if (active == mActiveInHierarchy) return;
  mActiveInHierarchy = active;
  auto& list = active ? rTurnedOn : rTurnedOff;
  for (const auto& component : mComponents) list.emplace_back(component.get());
  for (const auto& child : mChildren) child->RecomputeActive(active, rTurnedOn, rTurnedOff);
}

void SceneObject::SetLiveRecursive(bool rLive) {
  // Sets the flag alone. RecomputeActive reads it, so it must run afterwards for the active state
  // to follow.
  mLive = rLive;
  for (const auto& child : mChildren) child->SetLiveRecursive(rLive);
}

Component& SceneObject::AddComponentInstance(std::unique_ptr<Component> rComponent) {
  Component& component = *rComponent;
  component.mOwner = this;
  mComponents.push_back(std::move(rComponent));
  // The owner is set and the component stored before its hooks run, so they can already reach
  // both.
  if (mLive && mActiveInHierarchy) mWorld->RunHooksTurnedOn({Ref<Component>(&component)});
  return component;
}

SceneObject& SceneObject::AdoptChild(std::unique_ptr<SceneObject> rChild) {
  SceneObject& child = *rChild;
  // On a live object the World does the linking; the lines below serve detached trees only, and
  // run no hooks.
  if (mLive) return mWorld->Attach(std::move(rChild), this);
  child.mParent = this;
  mChildren.push_back(std::move(rChild));
  return child;
}

}  // namespace eng
