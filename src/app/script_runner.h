// Runs a parsed script (script.h) against a World through its headless frame driver. Every frame the
// script causes is a whole World frame (frame_loop.h), so a scripted run is the game as it really runs.
//   wait S      frames until S seconds of game time have passed (none for 0).
//   frames N    N frames.
//   press       emits `press {x, y}` to the trace, then runs two frames: pointer down in the first, up
//               in the second (a tap). press-ui and press-object find their point first (WidgetLocator,
//               ObjectLocator) and then tap the same way; a point off the screen stops the script.
//   wait-until  returns once a matching trace event has been emitted during the previous command or
//               since (so `press-ui ...` then `wait-until view_opened ...` sees what the tap caused);
//               the event that ended a `wait-until` does not end the next one. Stops the script after
//               its timeout in game seconds.
//   hide, show  tell the social SDK the app was hidden or shown (the game decides what that pauses).
//   screenshot  through the window backend's hook; a headless run has none and refuses it.
// A wait whose game time stands still (time scale 0 after `hide`) for kStallFrames frames stops the
// script instead of hanging: step a paused game with `frames N`. The runner listens to the trace hub
// from construction to destruction; the World, driver, locators and SDK it is given must outlive it.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "app/script.h"

namespace eng {
class HeadlessDriver;
class World;
}  // namespace eng

namespace sdk {
class Social;
}

namespace app {

// Finds where `press-ui PATH` taps: the centre of the active widget at PATH below the UI root "Canvas"
// (panels are named by their table, "BeginPanel/StartBtn"), in screen pixels with the origin top-left.
class WidgetLocator {
 public:
  virtual ~WidgetLocator() = default;
  // nullopt, with rReason set, when PATH names no active widget.
  virtual std::optional<glm::vec2> Locate(std::string_view rPath, std::string& rReason) const = 0;
};

// Finds where `press-object PATH` taps: the screen point (pixels, origin top-left) of the centre of the
// collider of the scene object at PATH, seen through the game's camera.
class ObjectLocator {
 public:
  virtual ~ObjectLocator() = default;
  // nullopt, with rReason set, when PATH names no active object with a collider, or it is off camera.
  virtual std::optional<glm::vec2> Locate(std::string_view rPath, std::string& rReason) const = 0;
};

// What a run can carry out beyond frames and taps at given points.
struct ScriptSupport {
  bool pressUi = false;
  bool pressObject = false;
  bool screenshot = false;
};

struct ScriptHooks {
  const WidgetLocator* widgets = nullptr;  // needed by press-ui
  const ObjectLocator* objects = nullptr;  // needed by press-object
  // Captures the screen to rFile; true once written, else rError says why. Empty in a headless run.
  std::function<bool(const std::filesystem::path& rFile, std::string& rError)> screenshot;
  sdk::Social* social = nullptr;        // hide / show; nullptr: sdk::Social::Instance()
  std::function<bool()> stopRequested;  // checked after every frame: the game asked to quit

  ScriptSupport Support() const { return {widgets != nullptr, objects != nullptr, static_cast<bool>(screenshot)}; }
};

enum class EScriptEnd {
  Finished,  // ran past the last command
  Quit,      // a `quit` command
  Stopped,   // the game asked to quit while the script ran
  Failed,    // a command failed; `error` says where and why
};

struct ScriptOutcome {
  EScriptEnd end = EScriptEnd::Finished;
  std::string error;  // "file:line: command: reason" when Failed
  int commandsRun = 0;
};

class ScriptRunner {
 public:
  // Game time must move within this many frames during `wait` and `wait-until` (10 s of frames).
  static constexpr int kStallFrames = 600;

  // rDriver drives rWorld.
  ScriptRunner(eng::World& rWorld, eng::HeadlessDriver& rDriver, ScriptHooks rHooks);
  ~ScriptRunner();
  ScriptRunner(const ScriptRunner&) = delete;
  ScriptRunner& operator=(const ScriptRunner&) = delete;

  // The first command this run cannot carry out at all (screenshot without the window backend,
  // press-ui or press-object without a locator), so the app refuses the script before the game runs.
  static std::optional<ScriptError> FindUnsupported(const Script& rScript, const ScriptSupport& rSupport);

  // Runs the commands in order (checking FindUnsupported first).
  ScriptOutcome Run(const Script& rScript);

 private:
  struct Recorded {
    uint64_t sequence;
    std::string event;
    nlohmann::json fields;
  };
  enum class EStep { Next, Quit, Stopped, Failed };

  EStep Execute(const ScriptCommand& rCommand, uint64_t rWindowFrom);
  // Runs one frame; false when the game asked to stop.
  bool Frame();
  EStep Wait(const ScriptCommand& rCommand);
  EStep Tap(const ScriptCommand& rCommand, glm::vec2 rPoint);
  EStep WaitUntil(const ScriptCommand& rCommand, uint64_t rWindowFrom);
  // Index in mEvents of the first match at or after sequence rFrom, or -1.
  int64_t FindMatch(const ScriptCommand& rCommand, uint64_t rFrom) const;
  EStep Fail(const ScriptCommand& rCommand, const std::string& rReason);

  eng::World& mWorld;
  eng::HeadlessDriver& mDriver;
  ScriptHooks mHooks;
  int mTraceToken = 0;
  std::deque<Recorded> mEvents;
  uint64_t mNextSequence = 0;
  uint64_t mAfterMatch = 0;  // sequence after the event that ended the last wait-until
  std::string mFile;
  std::string mError;
};

// True when the trace event rFields satisfies every FIELD=VALUE: the value must have the field's type
// (text, true/false, number), and numbers compare as the game's floats.
bool MatchesFields(const nlohmann::json& rFields, const std::vector<FieldMatch>& rMatches);

}  // namespace app
