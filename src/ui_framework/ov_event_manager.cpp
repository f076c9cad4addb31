/*
 * Keeps a handler list per event code and calls it synchronously. The lists may change while a
 * send walks them: binding appends, unbinding blanks the slot, and the blanks are erased when the
 * outermost send of that code ends. Positions therefore stay fixed during the walk.
 */
#include "ui_framework/ov_event_manager.h"

#include <algorithm>

void OV_UIEventManager::BindEvent(int32_t rCode, const OV_EventHandler& rEventCallback) {
  if (!rEventCallback) return;
  Entry& entry = mEventDict[rCode];
  if (std::find(entry.handlers.begin(), entry.handlers.end(), rEventCallback) != entry.handlers.end()) return;
  entry.handlers.push_back(rEventCallback);
}

void OV_UIEventManager::UnBindEvent(int32_t rCode, const OV_EventHandler& rEventCallback) {
  auto found = mEventDict.find(rCode);
  if (found == mEventDict.end() || !rEventCallback) return;
  Entry& entry = found->second;
  auto handler = std::find(entry.handlers.begin(), entry.handlers.end(), rEventCallback);
  if (handler == entry.handlers.end()) return;
  // Erasing during a walk would shift the later handlers: if A in A, B, C unbinds itself, B would
  // move to index 0 and the walk would go on with C, missing B.
  if (entry.dispatchDepth > 0) {
    *handler = OV_EventHandler();  // swept once the walk is over
  } else {
    entry.handlers.erase(handler);
  }
}

void OV_UIEventManager::SendEvent(int32_t rCode, EventArg& rEventArg) {
  auto found = mEventDict.find(rCode);
  if (found == mEventDict.end()) return;
  Entry& entry = found->second;
  // The destructor also runs when a handler throws, so the depth cannot stay raised. A nested send
  // of the same code takes it from 1 to 2 and back, and the sweep waits for the outer one to reach
  // 0.
  struct DepthGuard {
    Entry& entry;
    explicit DepthGuard(Entry& rEntry) : entry(rEntry) { ++entry.dispatchDepth; }
    ~DepthGuard() {
      if (--entry.dispatchDepth == 0) Sweep(entry);
    }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
  } guard(entry);
  // Handlers bound during this send sit past `count` and first run on the next one.
  const size_t count = entry.handlers.size();
  for (size_t i = 0; i < count; ++i) {
    const OV_EventHandler handler = entry.handlers[i];  // a copy: the list may grow while it runs
    if (handler) handler(rEventArg);
  }
}

int OV_UIEventManager::HandlerCount(int32_t rCode) const {
  auto found = mEventDict.find(rCode);
  if (found == mEventDict.end()) return 0;
  // Slots blanked during a dispatch are not counted, so the number is right even before the sweep.
  return static_cast<int>(std::count_if(found->second.handlers.begin(), found->second.handlers.end(),
                                        [](const OV_EventHandler& rHandler) { return static_cast<bool>(rHandler); }));
}

void OV_UIEventManager::Sweep(Entry& rEntry) {
  std::erase_if(rEntry.handlers, [](const OV_EventHandler& rHandler) { return !rHandler; });
}
