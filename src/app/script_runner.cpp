/*
 * Runs a script's commands one after another until the list ends or one of them quits, stops or
 * fails. Commands become driver frames, taps or hook calls, while a trace listener copies emitted
 * events into a numbered queue. Run works out which part of that queue a command may look at, and
 * wait-until searches it, running further frames until an event matches or time runs out. The
 * support check has to come before the first command, because the steps use their locators and the
 * screenshot hook without testing them.
 */
#include "app/script_runner.h"

#include <charconv>
#include <cmath>
#include <sstream>
#include <utility>

#include "app/decimal_text.h"
#include "engine/platform/headless/headless_driver.h"
#include "engine/trace.h"
#include "engine/world.h"
#include "sdk/social.h"

namespace app {
namespace {

// Game time is a sum of float frame lengths; a wait of 0.5 s must not need a 31st frame for a rounding
// error of a few nanoseconds.
constexpr double kTimeEpsilon = 1e-6;

// Millipixels: enough for any tap, and the trace shows 100.1 rather than 100.09999847412109.
double RoundPixel(float rValue) { return std::round(static_cast<double>(rValue) * 1000.0) / 1000.0; }

// Streams print up to six significant digits and drop trailing zeros, so 2.5 reads "2.5" where
// std::to_string gives "2.500000".
std::string Seconds(double rSeconds) {
  std::ostringstream text;
  text << rSeconds;
  return text.str();
}

// A leading plus is skipped before parsing, and text that does not parse matches nothing. Two
// comparisons are made because a field may hold a double such as 100.1 or a float widened to about
// 100.0999985.
bool MatchesNumber(const nlohmann::json& rValue, const std::string& rText) {
  if (!rValue.is_number()) return false;
  double wanted = 0.0;
  const char* first = rText.data();
  const char* last = first + rText.size();
  if (first != last && *first == '+') ++first;
  if (!ReadDecimal(std::string_view(first, static_cast<size_t>(last - first)), wanted)) return false;
  const double actual = rValue.get<double>();
  // The game's numbers are floats: 100.1 in a script is the float 100.1 the game emitted.
  return actual == wanted || static_cast<float>(actual) == static_cast<float>(wanted);
}

}  // namespace

// Fields of the event that the script does not list are ignored, so an empty list accepts any
// payload. It is also the one case in which a payload that is not a JSON object passes.
bool MatchesFields(const nlohmann::json& rFields, const std::vector<FieldMatch>& rMatches) {
  if (!rFields.is_object()) return rMatches.empty();
  for (const FieldMatch& match : rMatches) {
    const auto found = rFields.find(match.field);
    if (found == rFields.end()) return false;
    // By the field's type in the trace vocabulary: a value of another JSON type is another thing.
    const nlohmann::json& value = *found;
    bool same = false;
    switch (match.type) {
      case ETraceField::Text: same = value.is_string() && value.get<std::string>() == match.value; break;
      case ETraceField::Bool: same = value.is_boolean() && (value.get<bool>() ? "true" : "false") == match.value; break;
      case ETraceField::Number: same = MatchesNumber(value, match.value); break;
    }
    if (!same) return false;
  }
  return true;
}

ScriptRunner::ScriptRunner(eng::World& rWorld, eng::HeadlessDriver& rDriver, ScriptHooks rHooks)
    : mWorld(rWorld), mDriver(rDriver), mHooks(std::move(rHooks)) {
  // Filling in the default here lets hide and show use the pointer without a check.
  if (mHooks.social == nullptr) mHooks.social = &sdk::Social::Instance();
  mTraceToken = eng::Trace::AddListener([this](std::string_view rEvent, const nlohmann::json& rFields) {
    // Sequence numbers are not reused, so they still identify an event after older ones leave the
    // front of the queue and the indexes shift.
    mEvents.push_back({mNextSequence++, std::string(rEvent), rFields});
  });
}

ScriptRunner::~ScriptRunner() { eng::Trace::RemoveListener(mTraceToken); }

// Execute relies on this check, so a new command that needs an optional hook needs a branch here
// too.
std::optional<ScriptError> ScriptRunner::FindUnsupported(const Script& rScript, const ScriptSupport& rSupport) {
  for (const ScriptCommand& command : rScript.commands) {
    std::string reason;
    if (command.kind == EScriptCommand::Screenshot && !rSupport.screenshot) {
      reason = "screenshot needs the window backend; this run is --headless";
    } else if (command.kind == EScriptCommand::PressUi && !rSupport.pressUi) {
      reason = "press-ui needs the UI widget locator, which this run does not have";
    } else if (command.kind == EScriptCommand::PressObject && !rSupport.pressObject) {
      reason = "press-object needs the collider locator, which this run does not have";
    }
    if (!reason.empty()) return ScriptError{rScript.file, command.line, command.text + ": " + reason};
  }
  return std::nullopt;
}

ScriptOutcome ScriptRunner::Run(const Script& rScript) {
  ScriptOutcome outcome;
  mFile = rScript.file;
  if (std::optional<ScriptError> unsupported = FindUnsupported(rScript, mHooks.Support())) {
    outcome.end = EScriptEnd::Failed;
    outcome.error = unsupported->Message();
    return outcome;
  }
  // The window of the first command reaches back to the runner's construction: what the game's
  // start-up emitted counts.
  uint64_t previousStart = mEvents.empty() ? mNextSequence : mEvents.front().sequence;
  for (const ScriptCommand& command : rScript.commands) {
    // The window opens where the previous command started, or just past the last matched event if
    // that is later. Say a wait-until starts at sequence 7 and matches event 9: the next window
    // opens at max(7, 10) = 10, so event 9 cannot match twice. Neither bound moves backwards, so
    // events before the window can be dropped for good.
    const uint64_t windowFrom = std::max(previousStart, mAfterMatch);
    while (!mEvents.empty() && mEvents.front().sequence < windowFrom) mEvents.pop_front();
    // Taken before the command runs, so that the next window includes what this command emits.
    previousStart = mNextSequence;

    const EStep step = Execute(command, windowFrom);
    // The command that ends the run is counted too: a quit in third place gives 3, while a script
    // refused above leaves 0.
    ++outcome.commandsRun;
    if (step == EStep::Next) continue;
    outcome.end = step == EStep::Quit      ? EScriptEnd::Quit
                  : step == EStep::Stopped ? EScriptEnd::Stopped
                                           : EScriptEnd::Failed;
    outcome.error = mError;
    return outcome;
  }
  outcome.end = EScriptEnd::Finished;
  return outcome;
}

ScriptRunner::EStep ScriptRunner::Execute(const ScriptCommand& rCommand, uint64_t rWindowFrom) {
  switch (rCommand.kind) {
    case EScriptCommand::Wait: return Wait(rCommand);
    case EScriptCommand::Frames:
      // No stall check applies here, so these frames run even while game time stands still.
      for (int64_t i = 0; i < rCommand.frames; ++i) {
        if (!Frame()) return EStep::Stopped;
      }
      return EStep::Next;
    case EScriptCommand::Press: return Tap(rCommand, rCommand.point);
    case EScriptCommand::PressUi:
    case EScriptCommand::PressObject: {
      std::string reason;
      // The path is looked up once, before this command runs a frame, so the target must already
      // be there.
      const std::optional<glm::vec2> point = rCommand.kind == EScriptCommand::PressUi
                                                 ? mHooks.widgets->Locate(rCommand.argument, reason)
                                                 : mHooks.objects->Locate(rCommand.argument, reason);
      if (!point) return Fail(rCommand, reason);
      return Tap(rCommand, *point);
    }
    case EScriptCommand::WaitUntil: return WaitUntil(rCommand, rWindowFrom);
    case EScriptCommand::Screenshot: {
      std::string error;
      if (!mHooks.screenshot(rCommand.argument, error)) return Fail(rCommand, error);
      // Emitted after the hook succeeds. The runner's own listener records it as well, so a
      // following wait-until can match it.
      eng::Trace::Emit("screenshot", {{"file", rCommand.argument}});
      return EStep::Next;
    }
    // Hide and show run no frame themselves; the commands after them do.
    case EScriptCommand::Hide: mHooks.social->NotifyShown(false); return EStep::Next;
    case EScriptCommand::Show: mHooks.social->NotifyShown(true); return EStep::Next;
    case EScriptCommand::Quit: return EStep::Quit;
  }
  // Reached by a kind without a case above, so a command added to the enum alone fails the script
  // instead of being skipped.
  return Fail(rCommand, "unknown command");
}

bool ScriptRunner::Frame() {
  mDriver.Frame();
  // An empty hook means no stop is ever requested. On false the frame has already run in full.
  return !(mHooks.stopRequested && mHooks.stopRequested());
}

namespace {

// Counts frames in a row in which game time did not move, so a wait cannot hang a paused game.
class StallWatch {
 public:
  explicit StallWatch(double rStart) : mLast(rStart) {}
  // Call after each frame; true once time has stood still for kStallFrames frames.
  bool Stalled(double rNow) {
    // Time that goes backwards counts as still too, and a single forward step resets the count.
    mStill = rNow > mLast ? 0 : mStill + 1;
    mLast = rNow;
    return mStill >= ScriptRunner::kStallFrames;
  }

 private:
  double mLast;
  int mStill = 0;
};

}  // namespace

ScriptRunner::EStep ScriptRunner::Wait(const ScriptCommand& rCommand) {
  const double start = mWorld.GetTime().time;
  StallWatch stall(start);
  // With the tolerance, a 0.5 s wait ends once 0.499999 s have passed.
  while (mWorld.GetTime().time - start < rCommand.seconds - kTimeEpsilon) {
    if (!Frame()) return EStep::Stopped;
    if (stall.Stalled(mWorld.GetTime().time)) {
      return Fail(rCommand, "game time has stood still for " + std::to_string(kStallFrames) +
                                " frames (time scale 0, e.g. after `hide`); step a paused game with `frames N`");
    }
  }
  return EStep::Next;
}

ScriptRunner::EStep ScriptRunner::Tap(const ScriptCommand& rCommand, glm::vec2 rPoint) {
  const glm::vec2 screen = mWorld.ScreenSize();
  // Written as a negated range test so that a NaN coordinate, which fails every comparison, is
  // refused as well. The edges themselves count as on the screen.
  if (!(rPoint.x >= 0.0f && rPoint.y >= 0.0f && rPoint.x <= screen.x && rPoint.y <= screen.y)) {
    std::ostringstream reason;
    reason << "the point (" << rPoint.x << ", " << rPoint.y << ") is off the " << screen.x << "x" << screen.y
           << " screen";
    return Fail(rCommand, reason.str());
  }
  // Emitted before the frames run, so the press precedes its effects in the trace. The rounding is
  // for the trace; the driver gets the exact point.
  eng::Trace::Emit("press", {{"x", RoundPixel(rPoint.x)}, {"y", RoundPixel(rPoint.y)}});
  mDriver.QueueTap(rPoint.x, rPoint.y);
  if (!Frame()) return EStep::Stopped;
  if (!Frame()) return EStep::Stopped;
  return EStep::Next;
}

// Searches from the oldest event, so of two matches emitted in one frame the first is taken and
// the second stays available to the next wait-until. The index holds only until the queue is next
// trimmed.
int64_t ScriptRunner::FindMatch(const ScriptCommand& rCommand, uint64_t rFrom) const {
  for (size_t i = 0; i < mEvents.size(); ++i) {
    const Recorded& recorded = mEvents[i];
    if (recorded.sequence < rFrom || recorded.event != rCommand.event) continue;
    if (MatchesFields(recorded.fields, rCommand.fields)) return static_cast<int64_t>(i);
  }
  return -1;
}

ScriptRunner::EStep ScriptRunner::WaitUntil(const ScriptCommand& rCommand, uint64_t rWindowFrom) {
  const double start = mWorld.GetTime().time;
  StallWatch stall(start);
  uint64_t scanFrom = rWindowFrom;
  while (true) {
    // Looking before testing the timeout lets a timeout of 0 succeed on an event already in the
    // window, and lets an event from the last frame still count.
    const int64_t match = FindMatch(rCommand, scanFrom);
    if (match >= 0) {
      mAfterMatch = mEvents[static_cast<size_t>(match)].sequence + 1;
      return EStep::Next;
    }
    // Everything recorded so far has been searched, so the next pass looks only at what the coming
    // frame emits.
    scanFrom = mNextSequence;
    if (mWorld.GetTime().time - start >= rCommand.seconds - kTimeEpsilon) {
      return Fail(rCommand, "timed out after " + Seconds(rCommand.seconds) + " s of game time");
    }
    if (!Frame()) return EStep::Stopped;
    if (stall.Stalled(mWorld.GetTime().time)) {
      return Fail(rCommand, "timed out: game time has stood still for " + std::to_string(kStallFrames) +
                                " frames (time scale 0, e.g. after `hide`)");
    }
  }
}

// Stores the message and returns the step, so callers can end with one return; Run then copies the
// message into the outcome.
ScriptRunner::EStep ScriptRunner::Fail(const ScriptCommand& rCommand, const std::string& rReason) {
  mError = ScriptError{mFile, rCommand.line, rCommand.text + ": " + rReason}.Message();
  return EStep::Failed;
}

}  // namespace app
