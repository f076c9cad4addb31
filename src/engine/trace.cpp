/*
 * Keeps one process-wide listener list and forwards each emitted event to it, returning early when
 * nobody listens.
 */
#include "engine/trace.h"

#include "engine/listener_list.h"

namespace eng {
namespace {

// Being a function-local static, the list is built on first use, so registering during another
// file's static initialisation works.
ListenerList<void(std::string_view, const nlohmann::json&)>& Listeners() {
  static ListenerList<void(std::string_view, const nlohmann::json&)> listeners;
  return listeners;
}

}  // namespace

int Trace::AddListener(Listener rListener) { return Listeners().Add(std::move(rListener)); }

void Trace::RemoveListener(int rToken) { Listeners().Remove(rToken); }

bool Trace::HasListeners() { return !Listeners().Empty(); }

void Trace::Emit(std::string_view rEvent, const nlohmann::json& rFields) {
  if (Listeners().Empty()) return;
  Listeners().Call(rEvent, rFields);
}

}  // namespace eng
