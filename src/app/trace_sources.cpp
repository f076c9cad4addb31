/*
 * Registers a log sink, a scene listener and a preferences observer that re-emit what they receive
 * as trace events. The destructor removes the first and last; the scene listener stays registered
 * and falls silent.
 */
#include "app/trace_sources.h"

#include <string>

#include "engine/log.h"
#include "engine/prefs/prefs_store.h"
#include "engine/trace.h"
#include "engine/world.h"

namespace app {

TraceSources::TraceSources(eng::World& rWorld, eng::PrefsStore* rPrefs)
    : mPrefs(rPrefs), mAlive(std::make_shared<bool>(true)) {
  mLogToken = eng::Log::AddSink([this](const eng::LogLine& rLine) {
    // With no listeners the message is not even built.
    if (mEmittingLog || !eng::Trace::HasListeners()) return;
    mEmittingLog = true;
    std::string message = rLine.message;
    if (!rLine.context.empty()) message += " (" + rLine.context + ")";
    eng::Trace::Emit("log", {{"level", eng::LogLevelName(rLine.level)}, {"message", message}});
    mEmittingLog = false;
  });
  // The weak pointer does not keep the flag alive, so it expires with this object and the listener
  // returns early.
  rWorld.AddSceneLoadedListener([alive = std::weak_ptr<bool>(mAlive)](const std::string& rScene) {
    if (alive.expired()) return;
    eng::Trace::Emit("scene_loaded", {{"scene", rScene}});
  });
  if (mPrefs != nullptr) {
    mPrefs->SetWriteObserver([](std::string_view rKey, int rValue) {
      eng::Trace::Emit("prefs", {{"key", rKey}, {"value", rValue}});
    });
  }
}

TraceSources::~TraceSources() {
  eng::Log::RemoveSink(mLogToken);
  if (mPrefs != nullptr) mPrefs->SetWriteObserver({});
}

}  // namespace app
