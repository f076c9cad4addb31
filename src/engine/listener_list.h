// ListenerList<F>: callbacks registered under integer tokens, called in the order added. Calling
// walks a snapshot, so a listener may add or remove listeners (itself included) while being called.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace eng {

template <class TSignature>
class ListenerList {
 public:
  using Function = std::function<TSignature>;

  int Add(Function rFunction) {
    mEntries.push_back({mNextToken, std::move(rFunction)});
    return mNextToken++;
  }
  void Remove(int rToken) {
    std::erase_if(mEntries, [rToken](const Entry& rEntry) { return rEntry.token == rToken; });
  }
  bool Empty() const { return mEntries.empty(); }

  template <class... TArgs>
  void Call(TArgs&&... rArgs) const {
    const std::vector<Entry> snapshot = mEntries;
    for (const Entry& entry : snapshot) entry.function(rArgs...);
  }

 private:
  struct Entry {
    int token;
    Function function;
  };
  std::vector<Entry> mEntries;
  int mNextToken = 1;
};

}  // namespace eng
