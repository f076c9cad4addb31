// Weak handles to things that can die (scene objects, components, tweens' targets).
// Every `Tracked` thing takes a slot in one process-wide table when it is built and frees it when it is
// deleted; the slot's generation grows on every reuse, so a `Ref<T>` to a destroyed thing reads as none
// forever after and never points at whatever reused the slot. Main thread only.
// Keep `Ref`s, never raw pointers, to anything that another piece of code may destroy.
#pragma once

#include <cstdint>
#include <type_traits>

namespace eng {

class Tracked {
 public:
  Tracked();
  virtual ~Tracked();
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;

  uint32_t HandleSlot() const { return mSlot; }
  uint32_t HandleGeneration() const { return mGeneration; }

  // Looks a slot up; nullptr when the generation no longer matches.
  static Tracked* Lookup(uint32_t rSlot, uint32_t rGeneration);
  // Number of slots in use; tests use it to check nothing leaks.
  static uint32_t LiveCount();

 private:
  uint32_t mSlot;
  uint32_t mGeneration;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT: a none handle reads naturally as `= nullptr`
  Ref(const T* rTarget) {  // NOLINT: implicit so that `Ref<T> r = &component;` reads naturally
    if (rTarget != nullptr) {
      mSlot = rTarget->HandleSlot();
      mGeneration = rTarget->HandleGeneration();
    }
  }
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
  Ref(const Ref<U>& rOther) : Ref(rOther.Get()) {}  // NOLINT: upcast

  T* Get() const {
    if (mGeneration == 0) return nullptr;
    return static_cast<T*>(Tracked::Lookup(mSlot, mGeneration));
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsNone() const { return Get() == nullptr; }
  void Reset() { mSlot = 0; mGeneration = 0; }

  // Two handles are equal when they name the same thing (two none handles are equal).
  friend bool operator==(const Ref& rA, const Ref& rB) { return rA.Get() == rB.Get(); }

 private:
  uint32_t mSlot = 0;
  uint32_t mGeneration = 0;  // 0 never names a live slot
};

}  // namespace eng
