// OV_UIEventManager: the UI event bus of one view controller. Handlers are bound under an int event
// code (codes are the application's; the framework defines none) and receive, in binding order, the
// EventArg of every send under that code. Dispatch is synchronous; every handler of one send gets the
// same EventArg, so a handler's change to it is seen by the handlers after it. An exception thrown by
// a handler ends the dispatch and reaches the sender.
// Handler identity is the OV_EventHandler object: copies of one handler are the same handler, so
// binding it twice to a code keeps one entry and unbinding removes exactly it.
// Binding or unbinding during a dispatch is safe, also on the code being dispatched: a handler bound
// then first runs on the next send, an unbound one that has not run yet does not run.
// A code's entry is made at its first bind and stays (possibly empty). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "ui_framework/ov_view_data.h"

class OV_EventHandler {
 public:
  using Function = std::function<void(EventArg&)>;

  OV_EventHandler() = default;
  explicit OV_EventHandler(Function rFunction) : mFunction(std::make_shared<const Function>(std::move(rFunction))) {}

  void operator()(EventArg& rArg) const { (*mFunction)(rArg); }
  explicit operator bool() const { return mFunction != nullptr && static_cast<bool>(*mFunction); }
  friend bool operator==(const OV_EventHandler& rA, const OV_EventHandler& rB) { return rA.mFunction == rB.mFunction; }

 private:
  std::shared_ptr<const Function> mFunction;
};

class OV_UIEventManager {
 public:
  void BindEvent(int32_t rCode, const OV_EventHandler& rEventCallback);
  void UnBindEvent(int32_t rCode, const OV_EventHandler& rEventCallback);

  void SendEvent(int32_t rCode, EventArg& rEventArg);
  void SendEvent(int32_t rCode, EventArg&& rEventArg) { SendEvent(rCode, rEventArg); }
  // Builds one EventArg from the values and sends it.
  template <class... TValues>
    requires ov_detail::NotOneEventArg<TValues...>
  void SendEvent(int32_t rCode, TValues&&... rValues) {
    EventArg arg(std::forward<TValues>(rValues)...);
    SendEvent(rCode, arg);
  }

  // For tests and tools: whether the code has an entry, and its number of bound handlers.
  bool HasEntry(int32_t rCode) const { return mEventDict.contains(rCode); }
  int HandlerCount(int32_t rCode) const;

 private:
  struct Entry {
    std::vector<OV_EventHandler> handlers;  // an unbound handler is reset in place while dispatching
    int dispatchDepth = 0;
  };
  static void Sweep(Entry& rEntry);

  std::map<int32_t, Entry> mEventDict;  // std::map: entries stay in place while others are added
};
