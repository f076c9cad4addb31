// A component is a piece of behaviour or data on a scene object. The engine calls its hooks:
//   OnCreated      once, when it is created on an object that is active in the hierarchy, or when its
//                  object first becomes active;
//   OnActivated / OnDeactivated   each time its object becomes active / inactive in the hierarchy;
//   OnFirstActive  once, before its first frame update (in the frame after it was created at the latest);
//   OnFrame        every frame while active; OnPhysicsStep on every fixed step while active (a
//                  component that does not override one of these is visited once and then left out
//                  of that hook's walk: the base hook marks it);
//   OnDestroyed    when its object is really destroyed (end of frame), if OnCreated ran.
// The scene object owns its components; keep a Ref<T>, never a raw pointer, across frames.
// Timed sequences started on a component end with it (see sequence.h).
#pragma once

#include "engine/handle.h"
#include "engine/sequence.h"

namespace eng {

class SceneObject;
class Transform;
class World;

class Component : public Tracked {
 public:
  Component() = default;
  ~Component() override;

  SceneObject& Owner() const { return *mOwner; }
  Transform& GetTransform() const;
  World& GetWorld() const;

  // Starts a timed sequence owned by this component: it runs at once up to its first wait and is
  // resumed by the frame loop; it never resumes after this component is destroyed.
  SequenceHandle StartSequence(Sequence rSequence);
  void StopAllSequences();

  bool HasCreated() const { return mCreated; }
  bool HasStarted() const { return mStarted; }
  bool IsDead() const { return mDead; }

 protected:
  virtual void OnCreated() {}
  virtual void OnActivated() {}
  virtual void OnDeactivated() {}
  virtual void OnFirstActive() {}
  virtual void OnFrame() { mNoFrameHook = true; }
  virtual void OnPhysicsStep() { mNoPhysicsHook = true; }
  virtual void OnDestroyed() {}

 private:
  friend class SceneObject;
  friend class World;
  friend class SequenceScheduler;

  SceneObject* mOwner = nullptr;
  bool mCreated = false;
  bool mActivated = false;  // between OnActivated and OnDeactivated
  bool mStarted = false;
  bool mDead = false;       // its object's destruction has run; waiting to be freed
  bool mNoFrameHook = false;    // the base OnFrame ran: leave the frame walk
  bool mNoPhysicsHook = false;  // the base OnPhysicsStep ran: leave the physics-step walk
  int mSequenceCount = 0;   // live sequences owned; lets destruction skip the scheduler scan
};

}  // namespace eng
