// The whole run: RunHeadless with small game bootstraps in this process, and the built program run
// end to end with scripts from tests/data/app (these need nothing from the game's content).
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/headless_run.h"
#include "app/trace_events.h"
#include "app_test_support.h"
#include "engine/log.h"
#include "engine/physics/physics.h"
#include "engine/platform/headless/headless_driver.h"
#include "engine/prefs/prefs_store.h"
#include "engine/scene_object.h"
#include "engine/random.h"
#include "engine/world.h"
#include "sdk/analytics.h"
#include "sdk/social.h"
#include "shop_ui.h"

namespace apptest {
namespace {

// Checks whole game runs by what they leave behind: the exit code, the text on stderr, the trace
// lines and the files in the data folder. RunTest keeps one set of options that a test edits
// first; its Run then hands them, with a bootstrap built by Game, to RunHeadless in this process
// and collects both output streams. Settings made after that call have no effect on the run.
// RefusedRuns puts a table of broken setups through the same path, and ProgramTest starts the
// built program through RunTailor with a script from the test data. Traces are read back only
// after the run has ended.
struct RunResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

class RunTest : public ::testing::Test {
 protected:
  // The fixed seed makes runs repeatable, and the tests that need another setting override it
  // before Run. The data folder is only named here, so the run has to create it.
  RunTest() {
    eng::Log::SetConsoleEnabled(false);
    options.headless = true;
    options.dataDir = folder / "data";
    options.seed = 7;
  }

  // Both streams are local to the call, so the text of two runs cannot mix. The options are used
  // as they stand at this moment.
  RunResult Run(const app::GameBootstrap& rBootstrap) {
    std::ostringstream out;
    std::ostringstream err;
    RunResult result;
    result.exitCode = app::RunHeadless(options, rBootstrap, out, err);
    result.out = out.str();
    result.err = err.str();
    return result;
  }

  // Replaces the script of an earlier call, since the file name is fixed. An empty text still
  // counts as a script: the run then ends by itself with exit code 0, while a run with no script
  // at all goes on until the game asks to quit.
  void UseScript(const std::string& rText) {
    WriteFile(folder / "script.txt", rText);
    options.script = folder / "script.txt";
  }

  // A bootstrap that runs rBuild and needs no assets.
  static app::GameBootstrap Game(std::function<bool(app::GameContext&)> rBuild) {
    app::GameBootstrap bootstrap;
    // Lets the run start without an asset folder; the NoAssetFolder case turns this back on to see
    // the refusal.
    bootstrap.needsAssets = false;
    // The build functions often capture a test's local variables by reference, which holds because
    // Run returns before the test body ends.
    bootstrap.build = std::move(rBuild);
    return bootstrap;
  }

  TempFolder folder;
  app::Options options;
};

// Follows one tap from the script through the UI to the game's own click counter, then compares
// the trace with it.
TEST_F(RunTest, PressUiTapsTheGamesButtonAndTheTraceShowsTheTapThenTheClick) {
  int clicks = 0;
  options.trace = folder / "trace.jsonl";
  // The wait-until ties the result to the click: if it does not come within 1 s of game time, the
  // script fails and so does the exit code checked below.
  UseScript("frames 1\npress-ui BeginPanel/StartBtn\nwait-until click path=BeginPanel/StartBtn timeout 1\n");
  const RunResult result = Run(Game([&](app::GameContext& rContext) {
    BuildShopUi(rContext.world, clicks);
    return true;
  }));
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(clicks, 1);
  std::vector<nlohmann::json> lines = ReadTrace(folder / "trace.jsonl");
  // Log lines are mixed in with the game events; without them the three events have fixed
  // positions.
  std::erase_if(lines, [](const nlohmann::json& rLine) { return rLine["event"] == "log"; });
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["event"], "press");
  // 270 is half of the 540 pixel width; 840 follows from where BuildShopUi places the button.
  EXPECT_EQ(lines[0]["x"], 270);
  EXPECT_EQ(lines[0]["y"], 840);
  EXPECT_EQ(lines[1]["event"], "click");
  EXPECT_EQ(lines[1]["path"], "BeginPanel/StartBtn");
  EXPECT_EQ(lines[2]["event"], "sound");  // the button's click cue
  EXPECT_EQ(lines[2]["name"], "Button");
  // Pressed after frame 1: down in frame 2, released (and clicked) in frame 3.
  EXPECT_EQ(lines[0]["frame"], 1);
  EXPECT_EQ(lines[1]["frame"], 3);
  EXPECT_EQ(lines[2]["frame"], 3);
}

TEST_F(RunTest, PressObjectTapsTheScreenPointOfAColliderUnderTheMainCamera) {
  options.trace = folder / "trace.jsonl";
  UseScript("press-object Rolls/Collar\n");
  const RunResult result = Run(Game([](app::GameContext& rContext) {
    eng::SceneObject& eye = rContext.world.CreateObject("MainCamera");
    // The camera stands 10 units behind the collar on z and is not turned, so the collar at the
    // origin lies on its axis and projects to 540 / 2 = 270 and 960 / 2 = 480.
    eye.GetTransform().SetPosition({0.0f, 0.0f, -10.0f});
    eye.AddComponent<eng::Camera>().isMain = true;
    // The inner call makes the root object first and the outer one hangs the collar under it,
    // which gives the path Rolls/Collar that the script names.
    eng::SceneObject& collar = rContext.world.CreateObject("Collar", &rContext.world.CreateObject("Rolls"));
    collar.AddComponent<eng::BoxCollider>().center = {0.0f, 0.0f, 0.0f};
    return true;
  }));
  ASSERT_EQ(result.exitCode, 0) << result.err;
  std::vector<nlohmann::json> lines = ReadTrace(folder / "trace.jsonl");
  // The position of the tap is the subject here, so other events are dropped whatever they are.
  std::erase_if(lines, [](const nlohmann::json& rLine) { return rLine["event"] != "press"; });
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["x"], 270);  // the middle of the 540x960 screen, straight ahead
  EXPECT_EQ(lines[0]["y"], 480);
}

TEST_F(RunTest, TheGamesPreferencesAndAnalyticsLandInTheDataFolderAndTheTrace) {
  options.trace = folder / "trace.jsonl";
  UseScript("frames 1\n");
  const RunResult result = Run(Game([](app::GameContext& rContext) {
    // Written during the build, before a frame has been counted, which is why the trace check
    // below expects frame 0.
    rContext.world.Prefs()->SetInt("GameLevel", 4);
    sdk::Analytics::Instance().Initialize();
    sdk::Analytics::Instance().ProgressionEvent(sdk::EProgressionStatus::Start, "Level_5");
    return true;
  }));
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(std::filesystem::is_regular_file(folder / "data/prefs.sqlite3"));
  // Opening the file again after the run proves that the value reached the disk and was not just
  // held in memory.
  EXPECT_EQ(eng::SqlitePrefsStore::Open(folder / "data/prefs.sqlite3")->GetInt("GameLevel"), 4);
  const std::vector<std::string> analytics = Lines(ReadFile(folder / "data/analytics.jsonl"));
  // One line for one progression event: Initialize must not add a line of its own.
  ASSERT_EQ(analytics.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(analytics[0])["name"], "Level_5");

  const std::vector<nlohmann::json> lines = ReadTrace(folder / "trace.jsonl");
  // Matches a line that holds at least the wanted fields with equal values. Further fields, such
  // as the time, are ignored, so a check need not know them.
  const auto has = [&](const nlohmann::json& rWanted) {
    return std::any_of(lines.begin(), lines.end(), [&](const nlohmann::json& rLine) {
      for (const auto& [key, value] : rWanted.items()) {
        // The contains test has to come first: operator[] on a const JSON object requires the key
        // to exist.
        if (!rLine.contains(key) || rLine[key] != value) return false;
      }
      return true;
    });
  };
  EXPECT_TRUE(has({{"event", "prefs"}, {"key", "GameLevel"}, {"value", 4}, {"frame", 0}}));
  EXPECT_TRUE(has({{"event", "analytics"}, {"status", "start"}, {"name", "Level_5"}}));
}

TEST_F(RunTest, SeedAndScreenSizeAreSetBeforeTheGameBuilds) {
  options.width = 1080;
  options.height = 1920;
  UseScript("");
  uint32_t first = 0;
  glm::vec2 screen{0.0f};
  ASSERT_EQ(Run(Game([&](app::GameContext& rContext) {
              // Taken inside the build, so a match with the first number of a fresh Random(7)
              // shows two things: the seed was set by then, and nothing had drawn from the
              // generator before the game did.
              first = rContext.world.GetRandom().NextU32();
              screen = rContext.world.ScreenSize();
              return true;
            })).exitCode,
            0);
  EXPECT_EQ(first, eng::Random(7).NextU32());
  EXPECT_EQ(screen, glm::vec2(1080.0f, 1920.0f));
}

TEST_F(RunTest, WithoutSeedTheChosenSeedIsLoggedSoTheRunCanBeRepeated) {
  // Drops the 7 set by the fixture, so the run has to choose a seed itself.
  options.seed.reset();
  UseScript("");
  // Has to exist before Run, because the seed line is logged during it.
  eng::LogCapture log;
  uint32_t first = 0;
  ASSERT_EQ(Run(Game([&](app::GameContext& rContext) {
              first = rContext.world.GetRandom().NextU32();
              return true;
            })).exitCode,
            0);
  const auto line = std::find_if(log.Lines().begin(), log.Lines().end(), [](const eng::LogLine& rLine) {
    // rfind with position 0 can match only at the start, so this is a prefix test.
    return rLine.level == eng::ELogLevel::Info && rLine.message.rfind("random seed ", 0) == 0;
  });
  // Stops the test here when there is no such line, as the iterator is dereferenced next.
  ASSERT_NE(line, log.Lines().end());
  // "random seed " is 12 characters long, so the substring starts at the number, and stoull stops
  // at the first character that is not a digit: "random seed 42 (repeat" gives 42.
  const uint64_t seed = std::stoull(line->message.substr(12));
  EXPECT_NE(line->message.find("(repeat this run with --seed " + std::to_string(seed) + ")"), std::string::npos);
  // The logged number has to be the seed really used: a generator made from it must give the same
  // first value the game drew.
  EXPECT_EQ(first, eng::Random(seed).NextU32());
}

TEST_F(RunTest, HideReachesTheGamesSocialCallbackAndTheCallbacksAreClearedAfterTheRun) {
  std::vector<bool> shown;
  // The frame between the two commands keeps hiding and showing apart.
  UseScript("hide\nframes 1\nshow\n");
  ASSERT_EQ(Run(Game([&](app::GameContext&) {
              // The callback holds a reference to a local vector, so it must not outlive this
              // test.
              sdk::Social::Instance().Init(nullptr, [&](bool rShown) { shown.push_back(rShown); });
              return true;
            })).exitCode,
            0);
  EXPECT_EQ(shown, (std::vector<bool>{false, true}));
  // The run is over, so these calls must reach nobody. Had the callback stayed registered, the
  // vector would grow from 2 entries to 4, and a later test would call into a vector that is gone.
  sdk::Social::Instance().NotifyShown(false);
  sdk::Social::Instance().NotifyShown(true);
  EXPECT_EQ(shown.size(), 2u);
}

TEST_F(RunTest, ARunWithoutScriptEndsWhenTheGameAsksWithItsExitCode) {
  int64_t framesAtFinish = 0;
  // UseScript is not called, so nothing but the component's request can end this run.
  app::GameBootstrap bootstrap = Game([](app::GameContext& rContext) {
    eng::SceneObject& quitter = rContext.world.CreateObject("Quitter");
    struct QuitAfter final : eng::Component {
      explicit QuitAfter(app::RunControl& rControl) : control(rControl) {}
      void OnFrame() override {
        // The equality holds in a single frame, so the request is made once. The 3 is a code that
        // no other outcome in these tests uses, which shows that it comes from the game.
        if (GetWorld().GetTime().frameCount == 25) control.RequestQuit(3);
      }
      // Borrowed from the context, so the control must live at least as long as the component.
      app::RunControl& control;
    };
    quitter.AddComponent<QuitAfter>(rContext.control);
    return true;
  });
  // The finish step still sees the world, and a count of 25 there means that no further frame
  // began after the request.
  bootstrap.finish = [&](app::GameContext& rContext) { framesAtFinish = rContext.world.GetTime().frameCount; };
  const RunResult result = Run(bootstrap);
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_EQ(framesAtFinish, 25);
}

TEST_F(RunTest, AutoplayStartsTheBuiltInPlayerWithTheLevelsOption) {
  options.autoplay = true;
  options.levels = 2;
  app::GameBootstrap bootstrap = Game([](app::GameContext&) { return true; });
  // Stays empty if the hook is not called, and an empty optional does not equal 2, so the last
  // check covers both the call and the value.
  std::optional<int> levelsSeen;
  bootstrap.startAutoplay = [&](app::GameContext& rContext) {
    levelsSeen = rContext.options.levels;
    // There is no script here, so the player itself has to end the run.
    rContext.control.RequestQuit(0);
    return true;
  };
  EXPECT_EQ(Run(bootstrap).exitCode, 0);
  EXPECT_EQ(levelsSeen, 2);
}

// One way to spoil a run that would otherwise work, with the exit code and message it must lead
// to.
struct RefusedRun {
  const char* label;
  // Applied to the fixture's options and a bootstrap that builds successfully, so a case states
  // just what differs from a good run.
  std::function<void(app::Options& rOptions, app::GameBootstrap& rBootstrap, const std::filesystem::path& rFolder)>
      setup;
  // In the table, 2 stands for a fault in the options or the script's text, found before play; 1
  // stands for a start, a file or a script command that failed.
  int exitCode;
  const char* message;  // a part of the one line on stderr
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RefusedRun; otherwise a failure would print the struct in a generic form.
void PrintTo(const RefusedRun& rCase, std::ostream* rOut) { *rOut << rCase.label; }

// RunTest already derives from Test, so the parameter comes in through the interface;
// TestWithParam would bring a second Test base.
class RefusedRuns : public RunTest, public ::testing::WithParamInterface<RefusedRun> {};

TEST_P(RefusedRuns, EndWithOneLineAndTheirExitCode) {
  app::GameBootstrap bootstrap = Game([](app::GameContext&) { return true; });
  GetParam().setup(options, bootstrap, folder.Path());
  const RunResult result = Run(bootstrap);
  EXPECT_EQ(result.exitCode, GetParam().exitCode);
  EXPECT_EQ(result.err.rfind("tailor: ", 0), 0u) << result.err;
  EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
  // Counting line ends makes sure that the error was reported once, with nothing printed before or
  // after it.
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedRuns,
    ::testing::Values(
        RefusedRun{"GameDoesNotStart",
                   [](app::Options&, app::GameBootstrap& rBootstrap, const std::filesystem::path&) {
                     rBootstrap.build = [](app::GameContext&) { return false; };
                   },
                   1, "the game could not start (see the log above)"},
        RefusedRun{
            "AutoplayWithoutPlayer",
            [](app::Options& rOptions, app::GameBootstrap&, const std::filesystem::path&) { rOptions.autoplay = true; },
            2, "--autoplay: this build of the game has no built-in player"},
        RefusedRun{"NoAssetFolder",
                   [](app::Options& rOptions, app::GameBootstrap& rBootstrap, const std::filesystem::path& rFolder) {
                     // The three settings work together: assets are demanded, the program's path
                     // points into the temporary folder, and the source assets are cleared, so the
                     // search has nowhere to find Project.json.
                     rBootstrap.needsAssets = true;
                     rOptions.executable = rFolder / "bin/tailor";
                     rOptions.sourceAssets.clear();
                   },
                   1, "no asset folder found (looked for Project.json in "},
        RefusedRun{"DataFolderCannotBeMade",
                   [](app::Options& rOptions, app::GameBootstrap&, const std::filesystem::path& rFolder) {
                     // A regular file stands where a parent folder is needed, so creating the
                     // folder below it must fail.
                     WriteFile(rFolder / "file", "x");
                     rOptions.dataDir = rFolder / "file/data";
                   },
                   1, "data folder "},
        RefusedRun{"TraceCannotBeOpened",
                   [](app::Options& rOptions, app::GameBootstrap&, const std::filesystem::path& rFolder) {
                     // Opening a file for writing does not create its parent folder, and this one
                     // does not exist.
                     rOptions.trace = rFolder / "missing/trace.jsonl";
                   },
                   1, "--trace: cannot open "},
        RefusedRun{"TraceCannotBeWritten",
                   [](app::Options& rOptions, app::GameBootstrap&, const std::filesystem::path& rFolder) {
                     // On Linux this device opens normally but fails writes with "No space left on
                     // device". That separates a failed write from the failed open in the case
                     // above.
                     rOptions.trace = "/dev/full";
                     // The tap gives the trace an event to write.
                     WriteFile(rFolder / "script.txt", "press 1 1\n");
                     rOptions.script = rFolder / "script.txt";
                   },
                   1, "--trace: cannot write /dev/full: No space left on device; the trace is incomplete"},
        RefusedRun{"ScriptSyntax",
                   [](app::Options& rOptions, app::GameBootstrap&, const std::filesystem::path& rFolder) {
                     // The first line is valid, so the error has to carry the number 2 and not
                     // just point at the start of the file.
                     WriteFile(rFolder / "script.txt", "frames 1\nwait abc\n");
                     rOptions.script = rFolder / "script.txt";
                   },
                   2, "/script.txt:2: wait: 'abc' is not a number of seconds"},
        RefusedRun{"ScriptCommandFails",
                   [](app::Options& rOptions, app::GameBootstrap&, const std::filesystem::path& rFolder) {
                     // The line itself is well formed, and the failure appears only when it runs
                     // in a world whose build made no UI; hence exit code 1 and not 2.
                     WriteFile(rFolder / "script.txt", "press-ui BeginPanel/StartBtn\n");
                     rOptions.script = rFolder / "script.txt";
                   },
                   1, "/script.txt:1: press-ui BeginPanel/StartBtn: there is no active UI root 'Canvas'"},
        // Accepted before the run (a refusal would exit 2), then stopped at its line.
        RefusedRun{"PressObjectFindsNoObject",
                   [](app::Options& rOptions, app::GameBootstrap&, const std::filesystem::path& rFolder) {
                     WriteFile(rFolder / "script.txt", "frames 1\npress-object Rolls/Collar\n");
                     rOptions.script = rFolder / "script.txt";
                   },
                   1, "/script.txt:2: press-object Rolls/Collar: 'Rolls' among the scene roots is missing"}),
    [](const auto& rInfo) { return std::string(rInfo.param.label); });

// --- the built program, end to end ---

class ProgramTest : public ::testing::Test {
 protected:
  // The data folder lies two levels deep with neither level made here, so the program has to
  // create parents too. Further arguments go after the standard ones.
  ProcessResult RunScript(const std::string& rScript, std::vector<std::string> rMore = {}) {
    std::vector<std::string> arguments = {"--headless",
                                          "--data-dir",
                                          (folder / "data/nested").string(),
                                          "--assets",
                                          TAILOR_ASSETS_DIR,
                                          "--script",
                                          std::string(TAILOR_TEST_DATA_DIR) + "/app/" + rScript};
    arguments.insert(arguments.end(), rMore.begin(), rMore.end());
    return RunTailor(arguments, folder.Path());
  }
  // The same spelling of the path that RunScript passes, because error messages repeat the path as
  // it was given.
  std::string Script(const std::string& rName) const { return std::string(TAILOR_TEST_DATA_DIR) + "/app/" + rName; }

  TempFolder folder;
};

TEST_F(ProgramTest, TraceLinesHaveTheirShapeAndTheTapsInOrder) {
  // No seed is passed, so the program has to choose one and log it, which the loop below looks
  // for.
  const ProcessResult result = RunScript("trace_shape.txt", {"--trace", (folder / "trace.jsonl").string()});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(std::filesystem::is_regular_file(folder / "data/nested/prefs.sqlite3"));

  const std::vector<nlohmann::json> lines = ReadTrace(folder / "trace.jsonl");
  ASSERT_FALSE(lines.empty());
  int64_t lastFrame = 0;
  double lastTime = 0.0;
  std::vector<nlohmann::json> presses;
  bool seedLogged = false;
  for (const nlohmann::json& line : lines) {
    ASSERT_TRUE(line.is_object());
    ASSERT_TRUE(line["frame"].is_number_integer()) << line;
    ASSERT_TRUE(line["time"].is_number()) << line;
    ASSERT_TRUE(line["event"].is_string()) << line;
    const app::TraceEventKind* kind = app::FindTraceEvent(line["event"].get<std::string>());
    // Must stop the test for an unknown event, since the field table behind the pointer is read
    // next.
    ASSERT_NE(kind, nullptr) << line;
    // Exactly the header and the event's own fields.
    EXPECT_EQ(line.size(), 3u + static_cast<size_t>(kind->fieldCount)) << line;
    // With the size already checked, finding each declared name means the line has no undeclared
    // field. For view_opened, whose one field is table, the size is 3 + 1 = 4.
    for (int i = 0; i < kind->fieldCount; ++i) {
      EXPECT_TRUE(line.contains(std::string(kind->fields[static_cast<size_t>(i)].name))) << line;
    }
    // Equal values are allowed because several events can happen in one frame; going backwards is
    // not.
    EXPECT_GE(line["frame"].get<int64_t>(), lastFrame) << line;
    EXPECT_GE(line["time"].get<double>(), lastTime) << line;
    lastFrame = line["frame"];
    lastTime = line["time"];
    if (line["event"] == "press") presses.push_back(line);
    if (line["event"] == "log" && line["message"].get<std::string>().rfind("random seed ", 0) == 0) {
      seedLogged = line["level"] == "info";
    }
  }
  // Has to stop the test on a wrong count, as both entries are indexed below.
  ASSERT_EQ(presses.size(), 2u);
  EXPECT_EQ(presses[0]["x"], 100.5);
  EXPECT_EQ(presses[0]["y"], 200);
  EXPECT_EQ(presses[0]["frame"], 2);
  // Two frames of the first tap, six of `wait 0.1`.
  EXPECT_EQ(presses[1]["frame"], 10);
  // The second tap comes at 2 + 2 + 6 = 10 frames, with 0.1 s being six frames at 60 a second.
  EXPECT_EQ(presses[1]["x"], 10);
  EXPECT_LE(lastFrame, 12);  // `quit` ended the run before the last line's 1000 frames
  EXPECT_TRUE(seedLogged);
}

TEST_F(ProgramTest, AScriptSyntaxErrorIsReportedBeforeTheGameRuns) {
  const ProcessResult result = RunScript("bad_syntax.txt");
  EXPECT_EQ(result.exitCode, 2);
  // Comparing the whole text also shows that no log line was printed before the refusal.
  EXPECT_EQ(result.err,
            "tailor: " + Script("bad_syntax.txt") + ":3: wait: 'abc' is not a number of seconds (0 or more)\n");
  // A run that gets going creates this folder, so its absence shows that the script was refused
  // first.
  EXPECT_FALSE(std::filesystem::exists(folder / "data/nested"));
}

TEST_F(ProgramTest, ScreenshotIsRefusedHeadlessBeforeTheGameRuns) {
  const ProcessResult result = RunScript("screenshot.txt");
  // The command parses well, so the refusal comes from the chosen backend. It still counts as a
  // fault found before play and gives 2, like a syntax error.
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.err, "tailor: " + Script("screenshot.txt") +
                            ":2: screenshot shot.png: screenshot needs the window backend; this run is --headless\n");
  EXPECT_FALSE(std::filesystem::exists(folder / "data/nested"));
}

TEST_F(ProgramTest, ATimedOutWaitUntilFailsTheRunAndTheTraceKeepsWhatHappened) {
  const ProcessResult result = RunScript("timeout.txt", {"--trace", (folder / "trace.jsonl").string(), "--seed", "1"});
  EXPECT_EQ(result.exitCode, 1);
  // A search and not a full comparison, because the game has already run and stderr may hold other
  // lines.
  EXPECT_NE(
      result.err.find("tailor: " + Script("timeout.txt") +
                      ":2: wait-until view_opened table=NoSuchPanel timeout 0.5: timed out after 0.5 s of game time\n"),
      std::string::npos)
      << result.err;
  // Every line written before the failure is there and whole.
  EXPECT_NO_THROW(ReadTrace(folder / "trace.jsonl"));
}

}  // namespace
}  // namespace apptest
