// Puts the events that do not come from eng::Trace::Emit onto the trace hub, so the trace file, the
// script's `wait-until` and tests see one stream: log lines as `log {level, message}` (a line about a
// scene object ends with " (ObjectName)"), finished scene loads as `scene_loaded {scene}`, and
// committed preference writes as `prefs {key, value}`.
// The object owns its log sink and takes the preferences store's single write observer; destroy it
// before the World and before the preferences store (declare it after both). A log line written while
// a log line is being emitted (a listener that logs) is not emitted again, so nothing can loop.
#pragma once

#include <memory>

namespace eng {
class PrefsStore;
class World;
}  // namespace eng

namespace app {

class TraceSources {
 public:
  // rPrefs may be nullptr (a run without a store).
  TraceSources(eng::World& rWorld, eng::PrefsStore* rPrefs);
  ~TraceSources();
  TraceSources(const TraceSources&) = delete;
  TraceSources& operator=(const TraceSources&) = delete;

 private:
  int mLogToken = 0;
  eng::PrefsStore* mPrefs = nullptr;
  // The World keeps its scene-loaded listeners for its whole life; this flag silences ours when we go.
  std::shared_ptr<bool> mAlive;
  bool mEmittingLog = false;
};

}  // namespace app
