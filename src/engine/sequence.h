// Timed sequences: C++20 coroutines that wait seconds of game time between steps.
//
//   Sequence BeginStage(float rDelay) { DoA(); co_await Wait(rDelay); DoB(); }
//   component.StartSequence(BeginStage(1.0f));
//
// A sequence is lazy: nothing runs until a component starts it; then it runs at once up to its first
// wait. The frame loop resumes it in the first frame whose game time reached the wait's end. Waits
// carry leftover time: the next wait counts from the end of the previous one, so one long frame
// still runs every elapsed step, in order. A zero (or negative) wait resumes in the next frame, even
// with time scale 0; positive waits stand still while the time scale is 0.
// A sequence belongs to the component that started it and is destroyed, never resumed, when that
// component dies. Exceptions escaping a sequence are logged with its owner and end it.
// Traps: a lambda coroutine's captures die at its first suspension (pass parameters instead), and
// reference parameters dangle once the caller returns; take parameters by value.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

namespace eng {

class Component;
class SequenceScheduler;

class Sequence {
 public:
  struct promise_type {
    SequenceScheduler* scheduler = nullptr;
    double virtualNow = 0.0;  // game time this step logically started at
    double deadline = 0.0;    // resume when game time reaches this ...
    int64_t minFrame = 0;     // ... and the frame count reaches this
    bool frameWait = false;   // the current wait is a zero wait (next frame)
    bool onStack = false;     // being resumed right now (perhaps under another sequence's step)
    std::exception_ptr failure;

    Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { failure = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle rHandle) : mHandle(rHandle) {}
  Sequence(Sequence&& rOther) noexcept : mHandle(std::exchange(rOther.mHandle, {})) {}
  Sequence& operator=(Sequence&& rOther) noexcept {
    if (this != &rOther) {
      if (mHandle) mHandle.destroy();
      mHandle = std::exchange(rOther.mHandle, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() {
    if (mHandle) mHandle.destroy();
  }

  bool IsValid() const { return static_cast<bool>(mHandle); }
  Handle Release() { return std::exchange(mHandle, {}); }

 private:
  Handle mHandle;
};

// `co_await Wait(seconds)` inside a Sequence.
struct Wait {
  float seconds = 0.0f;
  explicit Wait(float rSeconds) : seconds(rSeconds) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle rHandle) const noexcept;
  void await_resume() const noexcept {}
};

// Names one started sequence; reads as not running once it ended or was stopped.
class SequenceHandle {
 public:
  SequenceHandle() = default;
  explicit SequenceHandle(uint64_t rId) : mId(rId) {}
  uint64_t Id() const { return mId; }
  explicit operator bool() const { return mId != 0; }

 private:
  uint64_t mId = 0;
};

class SequenceScheduler {
 public:
  SequenceScheduler() = default;
  ~SequenceScheduler();
  SequenceScheduler(const SequenceScheduler&) = delete;
  SequenceScheduler& operator=(const SequenceScheduler&) = delete;

  // Clock the waits are measured on; set by the World before each resume pass.
  void SetClock(double rGameTime, int64_t rFrame) { mNow = rGameTime; mFrame = rFrame; }
  double Now() const { return mNow; }
  int64_t Frame() const { return mFrame; }

  SequenceHandle Start(Component& rOwner, Sequence rSequence);
  void Stop(SequenceHandle rHandle);
  void StopAllOwnedBy(const Component& rOwner);
  bool IsRunning(SequenceHandle rHandle) const;

  // Resumes, in start order, every sequence whose wait has ended; sequences started during the pass
  // are first checked in the next one. Allocates nothing once the entry list has grown.
  void ResumeDue();
  int RunningCount() const;
  void Reserve(size_t rCount) { mEntries.reserve(rCount); }

 private:
  struct Entry {
    Sequence::Handle handle;
    Component* owner;
    uint64_t id;
    bool dead;
  };

  void Step(size_t rIndex);
  void RunStep(Sequence::Handle rHandle);
  void Finish(Entry& rEntry);
  void Sweep();

  std::vector<Entry> mEntries;
  double mNow = 0.0;
  int64_t mFrame = 0;
  uint64_t mNextId = 1;
  int mDepth = 0;  // sequences being resumed right now, nested through Start
  bool mNeedsSweep = false;
};

}  // namespace eng
