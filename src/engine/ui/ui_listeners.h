// A list of callbacks that a widget calls (clicks, value changes). Adding or removing a listener from
// inside a call is safe: listeners added during a call first run on the next one, removed ones do not
// run again. Tokens are never reused within one list. Unlike engine/listener_list.h it calls without
// copying a snapshot, so a slider that a tween drives every frame does not allocate every frame.
#pragma once

#include <deque>
#include <functional>

namespace eng {

template <class... TArgs>
class UiListenerList {
 public:
  using Listener = std::function<void(TArgs...)>;

  // Returns a token for Remove (never 0).
  int Add(Listener rListener) {
    mEntries.push_back({++mLastToken, std::move(rListener)});
    return mLastToken;
  }
  void Remove(int rToken) {
    for (Entry& entry : mEntries) {
      if (entry.token == rToken) entry.token = 0;
    }
    if (mDepth == 0) Sweep();
  }
  void Call(TArgs... rArgs) {
    // A deque keeps its elements in place while it grows, so a listener that adds one does not
    // move the one that is running.
    const size_t count = mEntries.size();
    ++mDepth;
    for (size_t i = 0; i < count; ++i) {
      if (mEntries[i].token != 0) mEntries[i].listener(rArgs...);
    }
    if (--mDepth == 0) Sweep();
  }
  int Count() const {
    int live = 0;
    for (const Entry& entry : mEntries) live += entry.token != 0 ? 1 : 0;
    return live;
  }

 private:
  struct Entry {
    int token;
    Listener listener;
  };
  void Sweep() {
    std::erase_if(mEntries, [](const Entry& rEntry) { return rEntry.token == 0; });
  }

  std::deque<Entry> mEntries;
  int mLastToken = 0;
  int mDepth = 0;
};

}  // namespace eng
