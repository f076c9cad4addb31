// CallBack<Args...>: a multicast callback, an ordered list of (target, function) entries called in the
// order they were combined. Two callbacks are of the same type only when their argument types agree
// (CallBack<int> and CallBack<std::string> differ). An entry's identity is its target and its
// function, so a listener registered as (this, &GameManager::OnSkinClick) can later be removed with an
// equal callback. A default-built callback is null (no entries). Values are cheap to copy.
#pragma once

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace callback_detail {

template <class T>
std::string TypeName() {
  if constexpr (std::is_same_v<T, int>) return "int";
  else if constexpr (std::is_same_v<T, float>) return "float";
  else if constexpr (std::is_same_v<T, double>) return "double";
  else if constexpr (std::is_same_v<T, bool>) return "bool";
  else if constexpr (std::is_same_v<T, std::string>) return "string";
  else return typeid(T).name();
}

// The bytes of a function or member-function pointer, as an identity.
using FunctionKey = std::array<unsigned char, 16>;

template <class TPointer>
FunctionKey KeyOf(TPointer rPointer) {
  static_assert(sizeof(TPointer) <= sizeof(FunctionKey), "function pointer larger than its key");
  FunctionKey key{};
  std::memcpy(key.data(), &rPointer, sizeof(TPointer));
  return key;
}

}  // namespace callback_detail

template <class... TArgs>
class CallBack {
 public:
  using Function = std::function<void(TArgs...)>;

  CallBack() = default;
  // A free or static function; its identity is the function itself.
  CallBack(void (*rFunction)(TArgs...)) {  // NOLINT: converts like a delegate
    if (rFunction != nullptr) mEntries.push_back({nullptr, callback_detail::KeyOf(rFunction), rFunction});
  }
  // A member function on a target; its identity is the pair.
  template <class T>
  CallBack(T* rTarget, void (T::*rMethod)(TArgs...)) {
    mEntries.push_back({rTarget, callback_detail::KeyOf(rMethod),
                        [rTarget, rMethod](TArgs... rArgs) { (rTarget->*rMethod)(rArgs...); }});
  }
  // Any callable, named by an identity token chosen by the caller (equal tokens: the same listener).
  CallBack(const void* rIdentity, Function rFunction) {
    mEntries.push_back({rIdentity, callback_detail::FunctionKey{}, std::move(rFunction)});
  }

  static std::string TypeName() {
    if constexpr (sizeof...(TArgs) == 0) {
      return "CallBack";
    } else {
      std::string name = "CallBack<";
      bool first = true;
      ((name += (first ? "" : ","), name += callback_detail::TypeName<TArgs>(), first = false), ...);
      return name + ">";
    }
  }

  bool IsNull() const { return mEntries.empty(); }
  size_t Count() const { return mEntries.size(); }

  // This list followed by rOther's entries.
  CallBack Combine(const CallBack& rOther) const {
    CallBack result = *this;
    result.mEntries.insert(result.mEntries.end(), rOther.mEntries.begin(), rOther.mEntries.end());
    return result;
  }
  // This list without the last occurrence of rOther's whole entry list; unchanged when it is absent.
  CallBack Remove(const CallBack& rOther) const {
    CallBack result = *this;
    const size_t n = rOther.mEntries.size();
    if (n == 0 || n > mEntries.size()) return result;
    for (size_t start = mEntries.size() - n + 1; start-- > 0;) {
      bool match = true;
      for (size_t i = 0; i < n && match; ++i) match = mEntries[start + i].SameAs(rOther.mEntries[i]);
      if (match) {
        result.mEntries.erase(result.mEntries.begin() + static_cast<std::ptrdiff_t>(start),
                              result.mEntries.begin() + static_cast<std::ptrdiff_t>(start + n));
        return result;
      }
    }
    return result;
  }

  // Calls every entry in order; an exception from one stops the rest and reaches the caller.
  void Invoke(TArgs... rArgs) const {
    const std::vector<Entry> entries = mEntries;  // a listener may change the list it is called from
    for (const Entry& entry : entries) entry.function(rArgs...);
  }
  void operator()(TArgs... rArgs) const { Invoke(rArgs...); }

 private:
  struct Entry {
    const void* target;
    callback_detail::FunctionKey key;
    Function function;
    bool SameAs(const Entry& rOther) const { return target == rOther.target && key == rOther.key; }
  };
  std::vector<Entry> mEntries;
};
