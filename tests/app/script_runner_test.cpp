// Running scripts frame by frame: waits, taps, wait-until with its window and timeout, hide/show,
// quit, and the commands a headless run refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner_fixture.h"

namespace apptest {
namespace {

using app::EScriptEnd;

// --- waiting ---

struct FrameCase {
  // Script text as the runner parses it, with one command per line separated by \n.
  const char* script;
  // Total frames the world must have run when the script ends, summed over its commands.
  int64_t frames;
};

// Found by argument-dependent lookup because it sits in FrameCase's own namespace. Without it a
// failing case would be reported as raw bytes instead of its script.
void PrintTo(const FrameCase& rCase, std::ostream* rOut) { *rOut << rCase.script; }

class ScriptFrames : public RunnerTest, public ::testing::WithParamInterface<FrameCase> {};

// The finish is asserted before the count, since a script that failed early would otherwise report
// a misleading frame number.
TEST_P(ScriptFrames, RunExactlyTheFramesOfTheirGameTime) {
  const app::ScriptOutcome outcome = Run(GetParam().script);
  ASSERT_EQ(outcome.end, EScriptEnd::Finished) << outcome.error;
  EXPECT_EQ(FrameCount(), GetParam().frames);
}

// The figures follow from a frame of 1/60 s. wait 0.5 is 30 frames, while wait 0.01 is 0.6 of a
// frame and still costs a whole one. A press costs two frames, one for the down and one for the
// up, so the last case is 3 + 6 + 2 = 11. Zero is valid for both wait and frames and runs nothing.
INSTANTIATE_TEST_SUITE_P(Cases, ScriptFrames,
                         ::testing::Values(FrameCase{"wait 0", 0}, FrameCase{"wait 0.5", 30}, FrameCase{"wait 1", 60},
                                           FrameCase{"wait 0.01", 1}, FrameCase{"wait 0.25\nwait 0.25", 30},
                                           FrameCase{"frames 0", 0}, FrameCase{"frames 7", 7},
                                           FrameCase{"press 10 10", 2},
                                           FrameCase{"frames 3\nwait 0.1\npress 1 1", 11}));

TEST_F(RunnerTest, WaitCountsGameTimeNotFrames) {
  // Half speed gives each frame 1/120 s of game time, so half a game second needs 60 frames
  // instead of 30.
  world.GetTime().timeScale = 0.5f;
  const app::ScriptOutcome outcome = Run("wait 0.5");
  ASSERT_EQ(outcome.end, EScriptEnd::Finished) << outcome.error;
  EXPECT_EQ(FrameCount(), 60);
}

TEST_F(RunnerTest, AWaitWhoseGameTimeStandsStillStopsInsteadOfHanging) {
  // At scale zero the clock never reaches the end of the wait, so only the stall limit can end it.
  // frames 10 still completes, because it counts frames and not time.
  world.GetTime().timeScale = 0.0f;
  const app::ScriptOutcome outcome = Run("frames 10\nwait 1");
  ASSERT_EQ(outcome.end, EScriptEnd::Failed);
  // rfind with position 0 can match only at the start, so this checks the prefix and leaves the
  // rest of the message free.
  EXPECT_EQ(outcome.error.rfind("script.txt:2: wait 1: game time has stood still for 600 frames", 0), 0u)
      << outcome.error;
  // The stall count starts with the wait itself; the ten frames before it are not charged against
  // the limit.
  EXPECT_EQ(FrameCount(), 10 + app::ScriptRunner::kStallFrames);
}

// --- taps ---

TEST_F(RunnerTest, PressIsADownInOneFrameAndAnUpInTheNext) {
  // The recorder has to be in the world before the script runs, as it notes the frame number of
  // each pointer event while the frames pass.
  PointerRecorder& recorder = world.CreateObject("Recorder").AddComponent<PointerRecorder>();
  const app::ScriptOutcome outcome = Run("frames 2\npress 100 200\nframes 1");
  ASSERT_EQ(outcome.end, EScriptEnd::Finished) << outcome.error;
  // frames 2 uses up frames 1 and 2, so the down falls in frame 3 and the up in frame 4. Seeing
  // both in one frame would mean that the tap no longer spans two frames.
  EXPECT_EQ(recorder.downFrames, std::vector<int64_t>{3});
  EXPECT_EQ(recorder.upFrames, std::vector<int64_t>{4});
  // Screen pixels from the top-left become the engine's bottom-left origin on the 960-pixel-high screen.
  ASSERT_EQ(recorder.downAt.size(), 1u);
  // The y axis is flipped: 960 - 200 = 760. The x value passes through unchanged.
  EXPECT_EQ(recorder.downAt[0], glm::vec2(100.0f, 760.0f));
}

TEST_F(RunnerTest, PressIsTracedWithItsPointBeforeItsFrames) {
  std::vector<std::string> events;
  // The listener stamps each event with the frame count at the moment of emission, which is what
  // lets the test tell before the press's frames from after them. It holds references to locals of
  // this test and is therefore removed before they go out of scope.
  const int token = eng::Trace::AddListener([&](std::string_view rEvent, const nlohmann::json& rFields) {
    events.push_back(std::string(rEvent) + rFields.dump() + "@" + std::to_string(world.GetTime().frameCount));
  });
  Run("frames 1\npress 100.1 7");
  eng::Trace::RemoveListener(token);
  // The stamp is 1 because only frames 1 has run by then. The coordinates are written as doubles:
  // a float 100.1 would print as a longer fraction, and 7 comes out as 7.0. The single entry also
  // shows that frames emits no event of its own.
  EXPECT_EQ(events, std::vector<std::string>{R"(press{"x":100.1,"y":7.0}@1)"});
}

// The point is checked before the tap starts, so the failing press costs no frame and the frames 5
// after it is not reached.
TEST_F(RunnerTest, APressOffTheScreenStopsTheScript) {
  world.SetScreenSize({540.0f, 960.0f});
  const app::ScriptOutcome outcome = Run("press 541 10\nframes 5");
  ASSERT_EQ(outcome.end, EScriptEnd::Failed);
  EXPECT_EQ(outcome.error, "script.txt:1: press 541 10: the point (541, 10) is off the 540x960 screen");
  EXPECT_EQ(FrameCount(), 0);
}

// --- wait-until ---

TEST_F(RunnerTest, WaitUntilReturnsInTheFrameTheEventIsEmitted) {
  // The emitter records the frame in which it fired, so the test compares against that number and
  // need not work out how one game second rounds to frames.
  EmitAt& emitter =
      world.CreateObject("Game").AddComponent<EmitAt>(1.0, "status", nlohmann::json{{"status", "Playing"}});
  const app::ScriptOutcome outcome = Run("wait-until status status=Playing");
  ASSERT_EQ(outcome.end, EScriptEnd::Finished) << outcome.error;
  // Guards the comparison below, which would prove nothing if the emitter had not fired in a
  // counted frame.
  ASSERT_GT(emitter.emittedInFrame, 0);
  EXPECT_EQ(FrameCount(), emitter.emittedInFrame);
}

// Each decoy is right in one half only: A has the event name with another table, and C has the
// wanted value under another event and field. Both fire before B, so matching on just one half
// would end the wait too early.
TEST_F(RunnerTest, WaitUntilIgnoresEventsWhoseFieldsDiffer) {
  world.CreateObject("A").AddComponent<EmitAt>(0.1, "view_opened", nlohmann::json{{"table", "BeginPanel"}});
  EmitAt& wanted =
      world.CreateObject("B").AddComponent<EmitAt>(0.4, "view_opened", nlohmann::json{{"table", "GamingPanel"}});
  world.CreateObject("C").AddComponent<EmitAt>(0.2, "status", nlohmann::json{{"status", "GamingPanel"}});
  const app::ScriptOutcome outcome = Run("wait-until view_opened table=GamingPanel");
  ASSERT_EQ(outcome.end, EScriptEnd::Finished) << outcome.error;
  EXPECT_EQ(FrameCount(), wanted.emittedInFrame);
}

TEST_F(RunnerTest, WaitUntilTimesOutAfterItsGameSecondsAndNamesTheLine) {
  world.CreateObject("Game").AddComponent<EmitAt>(0.0, "status", nlohmann::json{{"status", "Home"}});
  const app::ScriptOutcome outcome = Run("frames 1\n\nwait-until status status=Playing timeout 0.5\nframes 100");
  ASSERT_EQ(outcome.end, EScriptEnd::Failed);
  EXPECT_EQ(outcome.error,
            "script.txt:3: wait-until status status=Playing timeout 0.5: timed out after 0.5 s of game time");
  // One frame from frames 1, then 0.5 s at 60 frames a second. The frames 100 after the failure
  // adds nothing.
  EXPECT_EQ(FrameCount(), 1 + 30);
  // The command that failed is counted as run; the one after it is not.
  EXPECT_EQ(outcome.commandsRun, 2);
}

// A wait-until also looks back over the events emitted while the command before it ran. This
// matters for a press, whose effect may come within its own two frames. Here the event comes about
// halfway through frames 60.
TEST_F(RunnerTest, WaitUntilSeesWhatThePreviousCommandCaused) {
  EmitAt& emitter =
      world.CreateObject("Game").AddComponent<EmitAt>(0.5, "status", nlohmann::json{{"status", "Playing"}});
  const app::ScriptOutcome outcome = Run("frames 60\nwait-until status status=Playing timeout 0.1");
  ASSERT_EQ(outcome.end, EScriptEnd::Finished) << outcome.error;
  EXPECT_LT(emitter.emittedInFrame, 60);
  EXPECT_EQ(FrameCount(), 60);  // satisfied at once, no extra frame
}

TEST_F(RunnerTest, WaitUntilSeesWhatTheGamesStartUpEmittedBeforeTheScript) {
  // The runner is built by hand, ahead of the event, because the order matters here: the first
  // command's look-back reaches events emitted between the runner's construction and Run.
  app::ScriptRunner runner(world, driver, hooks);
  eng::Trace::Emit("scene_loaded", {{"scene", "Start"}});
  const app::ScriptOutcome outcome = runner.Run(Parse("wait-until scene_loaded scene=Start timeout 0.1"));
  ASSERT_EQ(outcome.end, EScriptEnd::Finished) << outcome.error;
  EXPECT_EQ(FrameCount(), 0);
}

// The look-back covers one command only. The event at 0.1 s falls within frames 30, but the
// command just before the wait is frames 1, so the event is too old and the wait times out.
TEST_F(RunnerTest, EventsOlderThanThePreviousCommandDoNotCount) {
  world.CreateObject("Game").AddComponent<EmitAt>(0.1, "status", nlohmann::json{{"status", "Playing"}});
  const app::ScriptOutcome outcome = Run("frames 30\nframes 1\nwait-until status status=Playing timeout 0.2");
  ASSERT_EQ(outcome.end, EScriptEnd::Failed);
  EXPECT_NE(outcome.error.find("timed out"), std::string::npos) << outcome.error;
}

// A match uses the event up. Otherwise the second wait would find the same event in its look-back,
// since the first wait is its previous command.
TEST_F(RunnerTest, TheEventThatEndedOneWaitUntilDoesNotEndTheNext) {
  world.CreateObject("Game").AddComponent<EmitAt>(0.2, "status", nlohmann::json{{"status", "Playing"}});
  const app::ScriptOutcome outcome =
      Run("wait-until status status=Playing\nwait-until status status=Playing timeout 0.5");
  ASSERT_EQ(outcome.end, EScriptEnd::Failed);
  EXPECT_EQ(outcome.error.rfind("script.txt:2: ", 0), 0u) << outcome.error;
}

TEST_F(RunnerTest, TwoEventsInOneFrameEndTwoWaitUntils) {
  world.CreateObject("A").AddComponent<EmitAt>(0.2, "status", nlohmann::json{{"status", "Playing"}});
  world.CreateObject("B").AddComponent<EmitAt>(0.2, "status", nlohmann::json{{"status", "Playing"}});
  const app::ScriptOutcome outcome =
      Run("wait-until status status=Playing\nwait-until status status=Playing timeout 0.5");
  ASSERT_EQ(outcome.end, EScriptEnd::Finished) << outcome.error;
}

struct MatchCase {
  // Becomes part of the test's name, so it must be unique in the table and consist of letters,
  // digits and underscores.
  const char* label;
  nlohmann::json fields;
  // Each match holds a field name, the value as text the way a script writes it, and the type by
  // which to compare it.
  std::vector<app::FieldMatch> matches;
  bool expected;
};

void PrintTo(const MatchCase& rCase, std::ostream* rOut) { *rOut << rCase.label; }

class FieldMatching : public ::testing::TestWithParam<MatchCase> {};

TEST_P(FieldMatching, ComparesByTheFieldsType) {
  EXPECT_EQ(app::MatchesFields(GetParam().fields, GetParam().matches), GetParam().expected);
}

using app::ETraceField;
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldMatching,
    ::testing::Values(
        MatchCase{"NoFieldsMatchAnything", {{"table", "X"}}, {}, true},
        MatchCase{"TextEqual", {{"table", "BeginPanel"}}, {{"table", "BeginPanel", ETraceField::Text}}, true},
        MatchCase{
            "TextIsCaseSensitive", {{"table", "BeginPanel"}}, {{"table", "beginpanel", ETraceField::Text}}, false},
        MatchCase{"MissingField", {{"table", "BeginPanel"}}, {{"destroyed", "true", ETraceField::Bool}}, false},
        MatchCase{"BoolTrue", {{"destroyed", true}}, {{"destroyed", "true", ETraceField::Bool}}, true},
        MatchCase{"BoolFalse", {{"destroyed", false}}, {{"destroyed", "true", ETraceField::Bool}}, false},
        MatchCase{"BoolIsNotText", {{"destroyed", "true"}}, {{"destroyed", "true", ETraceField::Bool}}, false},
        MatchCase{"TextIsNotNumber", {{"table", 2}}, {{"table", "2", ETraceField::Text}}, false},
        MatchCase{"Integer", {{"value", 2}}, {{"value", "2", ETraceField::Number}}, true},
        MatchCase{"IntegerWrittenAsFloat", {{"value", 2}}, {{"value", "2.0", ETraceField::Number}}, true},
        MatchCase{"OtherInteger", {{"value", 2}}, {{"value", "3", ETraceField::Number}}, false},
        MatchCase{"GameFloat", {{"x", static_cast<double>(100.1f)}}, {{"x", "100.1", ETraceField::Number}}, true},
        MatchCase{"NearButOtherFloat", {{"x", 100.1}}, {{"x", "100.2", ETraceField::Number}}, false},
        MatchCase{"NumberIsNotText", {{"value", "2"}}, {{"value", "2", ETraceField::Number}}, false},
        MatchCase{"AllMustMatch",
                  {{"table", "BeginPanel"}, {"destroyed", true}},
                  {{"table", "BeginPanel", ETraceField::Text}, {"destroyed", "false", ETraceField::Bool}},
                  false}),
    [](const auto& rInfo) { return std::string(rInfo.param.label); });

// --- hide, show, quit, stop ---

TEST_F(RunnerTest, HideAndShowDriveTheSocialCallback) {
  std::vector<bool> shown;
  social.Init(nullptr, [&](bool rShown) {
    shown.push_back(rShown);
    world.GetTime().timeScale = rShown ? 1.0f : 0.0f;  // as the game's start-up component does
  });
  // While hidden the scale is zero, so the script has to use frames there; a wait would stall.
  // After show the scale is 1 again and wait 0.5 takes 30 frames, which makes 60 in all.
  const app::ScriptOutcome outcome = Run("hide\nframes 30\nshow\nwait 0.5");
  ASSERT_EQ(outcome.end, EScriptEnd::Finished) << outcome.error;
  EXPECT_EQ(shown, (std::vector<bool>{false, true}));
  EXPECT_EQ(FrameCount(), 60);
  EXPECT_NEAR(world.GetTime().time, 0.5, 1e-4);  // the hidden frames gave no game time
}

TEST_F(RunnerTest, QuitSkipsTheRestOfTheScript) {
  const app::ScriptOutcome outcome = Run("frames 1\nquit\nframes 100");
  EXPECT_EQ(outcome.end, EScriptEnd::Quit);
  // quit counts as a command that was run, and it costs no frame.
  EXPECT_EQ(outcome.commandsRun, 2);
  EXPECT_EQ(FrameCount(), 1);
}

TEST_F(RunnerTest, TheGameAskingToQuitStopsTheScriptAfterThatFrame) {
  // The hook is asked between frames and not just between commands, so frames 100 is cut short
  // once the fifth frame is done. The outcome is Stopped, which keeps it apart from a quit written
  // in the script.
  hooks.stopRequested = [this] { return world.GetTime().frameCount >= 5; };
  const app::ScriptOutcome outcome = Run("frames 100\nframes 100");
  EXPECT_EQ(outcome.end, EScriptEnd::Stopped);
  EXPECT_EQ(FrameCount(), 5);
}

// --- what a headless run refuses ---

TEST_F(RunnerTest, ScreenshotIsRefusedWithoutTheWindowBackendBeforeAnyFrame) {
  const app::Script script = Parse("frames 10\nscreenshot shots/a.png");
  // The check needs only the script and what the hooks support, not a runner, so a caller can
  // refuse a script up front.
  const std::optional<app::ScriptError> refused = app::ScriptRunner::FindUnsupported(script, hooks.Support());
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->Message(),
            "script.txt:2: screenshot shots/a.png: screenshot needs the window backend; this run is --headless");
  app::ScriptRunner runner(world, driver, hooks);
  // Run makes the same check over the whole script first. That is why even the frames 10 ahead of
  // the screenshot does not run.
  const app::ScriptOutcome outcome = runner.Run(script);
  EXPECT_EQ(outcome.end, EScriptEnd::Failed);
  EXPECT_EQ(outcome.error, refused->Message());
  EXPECT_EQ(FrameCount(), 0);
}

TEST_F(RunnerTest, ScreenshotGoesThroughTheWindowBackendsHook) {
  std::vector<std::string> files;
  // The hook reports failure by returning false and puts the reason in rError, which ends up as
  // the tail of the script's error.
  hooks.screenshot = [&](const std::filesystem::path& rFile, std::string& rError) {
    files.push_back(rFile.string());
    if (rFile == "full.png") rError = "disk full";
    return rFile != "full.png";
  };
  std::vector<std::string> traced;
  const int token = eng::Trace::AddListener([&](std::string_view rEvent, const nlohmann::json& rFields) {
    if (rEvent == "screenshot") traced.push_back(rFields["file"]);
  });
  const app::ScriptOutcome outcome = Run("screenshot a.png\nscreenshot full.png\nscreenshot never.png");
  eng::Trace::RemoveListener(token);
  EXPECT_EQ(files, (std::vector<std::string>{"a.png", "full.png"}));
  // Only a screenshot that succeeded is traced. full.png was tried but failed, and never.png was
  // not reached.
  EXPECT_EQ(traced, std::vector<std::string>{"a.png"});
  EXPECT_EQ(outcome.error, "script.txt:2: screenshot full.png: disk full");
}

TEST_F(RunnerTest, PressObjectNeedsTheColliderHook) {
  const std::optional<app::ScriptError> refused =
      app::ScriptRunner::FindUnsupported(Parse("press-object Rolls/Collar"), hooks.Support());
  ASSERT_TRUE(refused.has_value());
  EXPECT_NE(refused->reason.find("press-object needs the collider locator"), std::string::npos);
  app::ScriptSupport support = hooks.Support();
  // Only the flag changes between the two checks, so the refusal depends on it and not on the
  // object's path.
  support.pressObject = true;
  EXPECT_FALSE(app::ScriptRunner::FindUnsupported(Parse("press-object Rolls/Collar"), support).has_value());
}

class FixedObjectLocator final : public app::ObjectLocator {
 public:
  // The point is in screen pixels from the top-left, as for press. On a miss the result is empty
  // and rReason carries the text for the script's error.
  std::optional<glm::vec2> Locate(std::string_view rPath, std::string& rReason) const override {
    if (rPath == "Rolls/Collar") return glm::vec2(270.0f, 800.0f);
    rReason = "no collider at '" + std::string(rPath) + "'";
    return std::nullopt;
  }
};

TEST_F(RunnerTest, PressObjectTapsWhereItsLocatorSays) {
  FixedObjectLocator objects;
  // The hooks take a plain pointer, so the locator must live until the run is over.
  hooks.objects = &objects;
  PointerRecorder& recorder = world.CreateObject("Recorder").AddComponent<PointerRecorder>();
  const app::ScriptOutcome outcome = Run("press-object Rolls/Collar\npress-object Rolls/Sleeve");
  // The unknown object on the second line produces no down, so only the first tap is recorded.
  ASSERT_EQ(recorder.downAt.size(), 1u);
  // Flipped like a plain press: 960 - 800 = 160.
  EXPECT_EQ(recorder.downAt[0], glm::vec2(270.0f, 160.0f));
  EXPECT_EQ(outcome.error, "script.txt:2: press-object Rolls/Sleeve: no collider at 'Rolls/Sleeve'");
}

}  // namespace
}  // namespace apptest
