// EventCenter: a process-wide table of typed game events. Listeners of one event must share one
// signature (CallBack, CallBack<T> ... CallBack<T,X,Y,Z,W>); misuse raises EventCenterError with a
// fixed message and leaves the table unchanged. Broadcast calls every listener in registration
// order; an event nobody listens to is no error. The table lives for the whole run; scene changes
// do not touch it. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>

#include "game_flow/callback.h"

enum class GameEventType {
  UseCoin = 0,
  SkinPanelAdsAddCoin = 1,
  UpdateCoinTxt = 2,
  OnClosedStorePanel = 3,
  SkinPanelCloseBtnClick = 4,
  UnlockSkinItem = 5,
  SkinItemClick = 6,
};

std::string GameEventTypeName(GameEventType rType);

class EventCenterError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class EventCenter {
 public:
  template <class... TArgs>
  static void AddListener(GameEventType rType, const CallBack<TArgs...>& rCallBack) {
    Slot& slot = OnListenerAdding(rType, typeid(CallBack<TArgs...>), CallBack<TArgs...>::TypeName());
    const CallBack<TArgs...> stored = slot.value ? Stored<TArgs...>(slot) : CallBack<TArgs...>();
    Assign(slot, stored.Combine(rCallBack));
  }

  template <class... TArgs>
  static void RemoveListener(GameEventType rType, const CallBack<TArgs...>& rCallBack) {
    auto it = Table().find(rType);
    // Nothing is registered under this event at all: there is nothing to remove.
    if (it == Table().end()) return;
    OnListenerRemoving(rType, it->second, typeid(CallBack<TArgs...>), CallBack<TArgs...>::TypeName());
    Assign(it->second, Stored<TArgs...>(it->second).Remove(rCallBack));
    OnListenerRemoved(rType);
  }

  // Raises the event with these arguments. The form is chosen by the argument types, so pass the
  // listener's exact types (std::string, not a string literal).
  template <class... TArgs>
  static void Broadcast(GameEventType rType, TArgs... rArgs) {
    auto it = Table().find(rType);
    if (it == Table().end()) return;
    if (!it->second.value || it->second.type != std::type_index(typeid(CallBack<TArgs...>))) {
      throw EventCenterError("广播事件错误：事件" + GameEventTypeName(rType) + "对应委托具有不同的类型");
    }
    const CallBack<TArgs...> listeners = Stored<TArgs...>(it->second);
    listeners.Invoke(rArgs...);
  }

  static void ClearAllListener();
  static bool HasKey(GameEventType rType);

 private:
  // A type-erased callback value; `value` is null when the key is present with no callback.
  struct Slot {
    std::type_index type = std::type_index(typeid(void));
    std::string typeName;
    std::shared_ptr<void> value;
  };

  static std::map<GameEventType, Slot>& Table();
  static Slot& OnListenerAdding(GameEventType rType, const std::type_info& rType2, const std::string& rTypeName);
  static void OnListenerRemoving(GameEventType rType, const Slot& rSlot, const std::type_info& rType2,
                                 const std::string& rTypeName);
  static void OnListenerRemoved(GameEventType rType);

  template <class... TArgs>
  static CallBack<TArgs...> Stored(const Slot& rSlot) {
    return *static_cast<const CallBack<TArgs...>*>(rSlot.value.get());
  }
  template <class... TArgs>
  static void Assign(Slot& rSlot, const CallBack<TArgs...>& rValue) {
    rSlot.type = std::type_index(typeid(CallBack<TArgs...>));
    rSlot.typeName = CallBack<TArgs...>::TypeName();
    rSlot.value = rValue.IsNull() ? nullptr : std::make_shared<CallBack<TArgs...>>(rValue);
  }
};
