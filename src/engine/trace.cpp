#include "engine/trace.h"

#include <utility>
#include <vector>

namespace eng {
namespace {

struct Entry {
  int token;
  Trace::Listener listener;
};

struct TraceState {
  std::vector<Entry> listeners;
  int nextToken = 1;
};

TraceState& State() {
  static TraceState state;
  return state;
}

}  // namespace

int Trace::AddListener(Listener rListener) {
  TraceState& state = State();
  state.listeners.push_back({state.nextToken, std::move(rListener)});
  return state.nextToken++;
}

void Trace::RemoveListener(int rToken) {
  std::erase_if(State().listeners, [rToken](const Entry& rEntry) { return rEntry.token == rToken; });
}

bool Trace::HasListeners() { return !State().listeners.empty(); }

void Trace::Emit(std::string_view rEvent, const nlohmann::json& rFields) {
  TraceState& state = State();
  if (state.listeners.empty()) return;
  // A listener may remove itself (a finished wait-until); walk a copy.
  const std::vector<Entry> listeners = state.listeners;
  for (const Entry& entry : listeners) entry.listener(rEvent, rFields);
}

}  // namespace eng
