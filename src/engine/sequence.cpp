#include "engine/sequence.h"

#include <algorithm>
#include <string>

#include "engine/component.h"
#include "engine/log.h"
#include "engine/scene_object.h"

namespace eng {

void Wait::await_suspend(Sequence::Handle rHandle) const noexcept {
  Sequence::promise_type& promise = rHandle.promise();
  const SequenceScheduler& scheduler = *promise.scheduler;
  if (seconds > 0.0f) {
    promise.deadline = promise.virtualNow + static_cast<double>(seconds);
    promise.minFrame = scheduler.Frame();
    promise.frameWait = false;
  } else {
    promise.deadline = promise.virtualNow;
    promise.minFrame = scheduler.Frame() + 1;
    promise.frameWait = true;
  }
}

SequenceScheduler::~SequenceScheduler() {
  for (Entry& entry : mEntries) {
    if (!entry.dead) Finish(entry);
  }
}

SequenceHandle SequenceScheduler::Start(Component& rOwner, Sequence rSequence) {
  if (!rSequence.IsValid()) return {};
  if (rOwner.IsDead() || rOwner.Owner().IsDestroying()) {
    Log::Error("a sequence cannot start on a destroyed component", &rOwner.Owner());
    return {};
  }
  Sequence::Handle handle = rSequence.Release();
  Sequence::promise_type& promise = handle.promise();
  promise.scheduler = this;
  promise.virtualNow = mNow;
  mEntries.push_back({handle, &rOwner, mNextId++, false});
  ++rOwner.mSequenceCount;
  const uint64_t id = mEntries.back().id;
  // Run to the first wait now, as the caller expects the first step to happen at the call.
  RunStep(handle);
  // The entry may have moved if the sequence started others; find it from the back.
  for (size_t i = mEntries.size(); i-- > 0;) {
    if (mEntries[i].id == id) {
      if (handle.done() || mEntries[i].dead) {
        if (!mEntries[i].dead) Finish(mEntries[i]);
        else if (mEntries[i].handle) { mEntries[i].handle.destroy(); mEntries[i].handle = {}; }
        return {};
      }
      break;
    }
  }
  return SequenceHandle(id);
}

void SequenceScheduler::Finish(Entry& rEntry) {
  Sequence::Handle handle = rEntry.handle;
  rEntry.dead = true;
  rEntry.handle = {};
  mNeedsSweep = true;
  if (rEntry.owner != nullptr) --rEntry.owner->mSequenceCount;
  if (!handle) return;
  if (handle.promise().failure) {
    std::string what = "unknown exception";
    try {
      std::rethrow_exception(handle.promise().failure);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    const SceneObject* context = rEntry.owner != nullptr ? &rEntry.owner->Owner() : nullptr;
    Log::Error("a timed sequence failed: " + what, context);
  }
  if (handle.promise().onStack) {
    // Stopped while it is being resumed (by itself, or by a sequence it started): its frame is on
    // the stack. Keep it until that resume returns, which then destroys it (the entry keeps the
    // handle with dead = true).
    rEntry.handle = handle;
    return;
  }
  handle.destroy();
}

void SequenceScheduler::Stop(SequenceHandle rHandle) {
  for (Entry& entry : mEntries) {
    if (entry.id == rHandle.Id() && !entry.dead) {
      Finish(entry);
      return;
    }
  }
}

void SequenceScheduler::StopAllOwnedBy(const Component& rOwner) {
  if (rOwner.mSequenceCount == 0) return;
  for (Entry& entry : mEntries) {
    if (entry.owner == &rOwner && !entry.dead) {
      entry.handle.promise().failure = nullptr;  // being killed is not a failure
      Finish(entry);
      entry.owner = nullptr;
    }
  }
}

bool SequenceScheduler::IsRunning(SequenceHandle rHandle) const {
  if (!rHandle) return false;
  return std::any_of(mEntries.begin(), mEntries.end(),
                     [&](const Entry& rEntry) { return rEntry.id == rHandle.Id() && !rEntry.dead; });
}

int SequenceScheduler::RunningCount() const {
  return static_cast<int>(std::count_if(mEntries.begin(), mEntries.end(), [](const Entry& rEntry) { return !rEntry.dead; }));
}

void SequenceScheduler::RunStep(Sequence::Handle rHandle) {
  // A sequence may start others, which run their first step inside this one: several can be on the
  // stack at once, and none of them may be destroyed until its resume returns.
  rHandle.promise().onStack = true;
  ++mDepth;
  rHandle.resume();
  --mDepth;
  rHandle.promise().onStack = false;
}

void SequenceScheduler::Step(size_t rIndex) {
  // Resume as long as the wait is over: a long frame runs every step whose time has come.
  while (true) {
    Entry& entry = mEntries[rIndex];
    if (entry.dead) return;
    // Once its object's destruction is under way a sequence waits for its end, never resumes.
    if (entry.owner != nullptr && entry.owner->Owner().IsDestroying()) return;
    Sequence::promise_type& promise = entry.handle.promise();
    if (mFrame < promise.minFrame || mNow < promise.deadline) return;
    // After a timed wait the next step logically starts when the wait ended (leftover time carries);
    // after a frame wait it starts now.
    promise.virtualNow = promise.frameWait ? mNow : promise.deadline;
    Sequence::Handle handle = entry.handle;
    RunStep(handle);
    Entry& after = mEntries[rIndex];  // the vector may have grown during the resume
    if (after.dead) {
      if (after.handle) {
        after.handle.destroy();
        after.handle = {};
      }
      return;
    }
    if (handle.done()) {
      Finish(after);
      return;
    }
  }
}

void SequenceScheduler::ResumeDue() {
  const size_t count = mEntries.size();
  for (size_t i = 0; i < count; ++i) Step(i);
  Sweep();
}

void SequenceScheduler::Sweep() {
  if (!mNeedsSweep || mDepth > 0) return;
  std::erase_if(mEntries, [](const Entry& rEntry) { return rEntry.dead && !rEntry.handle; });
  mNeedsSweep = false;
}

}  // namespace eng
