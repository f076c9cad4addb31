// Game events for whoever listens: the app's trace file, the script runner's `wait-until`, tests.
// Any layer emits ("view_opened" {"table": "BeginPanel"}). An emitter on a path the game runs
// every level (a sound cue, a state change) passes a function that makes the fields, so with no
// listener the event costs one check and no allocation. Listeners are called synchronously, in the order added, on the main thread; the frame and
// game time are added by the listener (the trace file writer), not by the emitter.
#pragma once

#include <functional>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace eng {

class Trace {
 public:
  using Listener = std::function<void(std::string_view rEvent, const nlohmann::json& rFields)>;

  static int AddListener(Listener rListener);
  static void RemoveListener(int rToken);
  static bool HasListeners();
  // rFields is an object with the event's fields (may be empty).
  static void Emit(std::string_view rEvent, const nlohmann::json& rFields = nlohmann::json::object());
  // Calls rMakeFields (returning the fields object) only when someone listens.
  template <class MakeFields>
    requires std::is_invocable_r_v<nlohmann::json, MakeFields>
  static void Emit(std::string_view rEvent, MakeFields&& rMakeFields) {
    if (HasListeners()) Emit(rEvent, static_cast<const nlohmann::json&>(rMakeFields()));
  }
};

}  // namespace eng
