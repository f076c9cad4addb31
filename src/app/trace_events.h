// The trace's vocabulary: every event the game, the engine and the app emit to the trace hub, with
// the fields each carries. The trace file writes whatever is emitted; the script's `wait-until`
// accepts only these names and fields, so a typo in a script is an error before the game runs, not a
// wait that times out. A new event is added here first.
#pragma once

#include <array>
#include <string_view>

namespace app {

enum class ETraceField { Text, Number, Bool };

struct TraceFieldKind {
  std::string_view name;
  ETraceField type = ETraceField::Text;
};

// The most fields one event carries (`shop` has the most).
inline constexpr int kMaxTraceFields = 10;

struct TraceEventKind {
  std::string_view name;
  std::array<TraceFieldKind, kMaxTraceFields> fields{};
  int fieldCount = 0;
};

// Names and fields of the frame header every trace line starts with.
inline constexpr std::array<std::string_view, 3> kTraceHeaderFields = {"frame", "time", "event"};

// nullptr when rName is not a trace event.
const TraceEventKind* FindTraceEvent(std::string_view rName);
// nullptr when the event has no such field.
const TraceFieldKind* FindTraceField(const TraceEventKind& rEvent, std::string_view rField);
// "scene_loaded, status, ..." for messages.
std::string_view TraceEventNames();
// "table, destroyed" for messages.
std::string TraceFieldNames(const TraceEventKind& rEvent);

}  // namespace app
