/*
 * Holds the table of trace events and answers lookups by scanning it in order. Callers find an
 * event first and then pass it on to look up or list its fields.
 */
#include "app/trace_events.h"

#include <string>

namespace app {
namespace {

using F = ETraceField;

// The number after each field list must equal the fields given, because lookups and listings stop
// there: one too low hides the last field, one too high exposes an unnamed slot. The array size
// has to grow with a new row.
constexpr std::array<TraceEventKind, 13> kEvents = {{
    {"scene_loaded", {{{"scene", F::Text}}}, 1},
    {"status", {{{"status", F::Text}}}, 1},
    {"view_opened", {{{"table", F::Text}}}, 1},
    {"view_closed", {{{"table", F::Text}, {"destroyed", F::Bool}}}, 2},
    {"play_state", {{{"state", F::Text}}}, 1},
    {"analytics", {{{"status", F::Text}, {"name", F::Text}}}, 2},
    {"prefs", {{{"key", F::Text}, {"value", F::Number}}}, 2},
    {"press", {{{"x", F::Number}, {"y", F::Number}}}, 2},
    {"click", {{{"path", F::Text}}}, 1},
    {"log", {{{"level", F::Text}, {"message", F::Text}}}, 2},
    {"screenshot", {{{"file", F::Text}}}, 1},
    {"sound", {{{"name", F::Text}, {"music", F::Bool}}}, 2},
    {"shop",
     {{{"level", F::Number}, {"coins", F::Number}, {"objects", F::Number}, {"components", F::Number},
       {"tweens", F::Number}, {"tween_records", F::Number}, {"sequences", F::Number}, {"resources", F::Number},
       {"parsed", F::Number}, {"rss_kb", F::Number}}},
     10},
}};

}  // namespace

// The pointer refers to the constant table, so it stays valid for the whole run.
const TraceEventKind* FindTraceEvent(std::string_view rName) {
  for (const TraceEventKind& event : kEvents) {
    if (event.name == rName) return &event;
  }
  return nullptr;
}

const TraceFieldKind* FindTraceField(const TraceEventKind& rEvent, std::string_view rField) {
  for (int i = 0; i < rEvent.fieldCount; ++i) {
    if (rEvent.fields[static_cast<size_t>(i)].name == rField) return &rEvent.fields[static_cast<size_t>(i)];
  }
  return nullptr;
}

std::string_view TraceEventNames() {
  // Built on the first call and kept, which is what allows a view to be returned.
  static const std::string names = [] {
    std::string text;
    for (const TraceEventKind& event : kEvents) text += (text.empty() ? "" : ", ") + std::string(event.name);
    return text;
  }();
  return names;
}

std::string TraceFieldNames(const TraceEventKind& rEvent) {
  std::string text;
  for (int i = 0; i < rEvent.fieldCount; ++i) {
    text += (i == 0 ? "" : ", ") + std::string(rEvent.fields[static_cast<size_t>(i)].name);
  }
  return text;
}

}  // namespace app
