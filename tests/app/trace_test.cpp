// The trace file's lines (shape, stamps, flushing, failures) and the sources that feed the hub: log
// lines, scene loads and preference writes.
#include "engine/trace.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/trace_events.h"
#include "app/trace_sources.h"
#include "app/trace_writer.h"
#include "app_test_support.h"
#include "engine/log.h"
#include "engine/platform/headless/headless_driver.h"
#include "engine/prefs/prefs_store.h"
#include "engine/world.h"

namespace apptest {
namespace {

// Exercises the trace from an emitted event to the line on disk. Events go through the static hub
// in eng::Trace to its listeners; a TraceWriter turns each into a JSON line, while TraceSources
// emits events of its own from log lines, scene loads and preference writes. The fixture supplies
// a temporary file, a world whose frames the headless driver advances, and a log capture for
// counting errors. Writers, sources and listeners live in locals, so each test decides which are
// attached while it emits.
class TraceTest : public ::testing::Test {
 protected:
  TraceTest() : driver(world) { eng::Log::SetConsoleEnabled(false); }

  // A failed open is recorded with its reason and null is returned. The writer gets the same world
  // the driver advances, so a test can predict the frame and time in each line. The caller keeps
  // the result in a local for as long as it emits.
  std::unique_ptr<app::TraceWriter> OpenWriter() {
    std::string error;
    std::unique_ptr<app::TraceWriter> writer = app::TraceWriter::Open(file, error);
    EXPECT_NE(writer, nullptr) << error;
    if (writer) writer->SetWorld(&world);
    return writer;
  }

  TempFolder folder;
  // Initialised from folder, so it has to stay declared after it.
  std::filesystem::path file = folder / "trace.jsonl";
  eng::World world;
  // Constructed on world, so it must follow it here; it is also destroyed first.
  eng::HeadlessDriver driver;
  eng::LogCapture log;
};

TEST_F(TraceTest, EachEventIsOneJsonLineWithFrameTimeEventAndItsFields) {
  auto writer = OpenWriter();
  eng::Trace::Emit("status", {{"status", "Home"}});
  // Moves the world from frame 0 to 3, so the first line and the later two carry different stamps.
  driver.Frames(3);
  eng::Trace::Emit("view_closed", {{"table", "BeginPanel"}, {"destroyed", true}});
  eng::Trace::Emit("press", {{"x", 270.5}, {"y", 12}});

  const std::vector<std::string> raw = Lines(ReadFile(file));
  ASSERT_EQ(raw.size(), 3u);
  // The header comes first, in this order, so a person can read the file.
  EXPECT_EQ(raw[0], R"({"frame":0,"time":0.0,"event":"status","status":"Home"})");
  const nlohmann::json closed = nlohmann::json::parse(raw[1]);
  EXPECT_EQ(closed["frame"], 3);
  EXPECT_DOUBLE_EQ(closed["time"].get<double>(), 0.05);  // three 1/60 s frames, rounded to microseconds
  EXPECT_EQ(closed["event"], "view_closed");
  EXPECT_EQ(closed["table"], "BeginPanel");
  EXPECT_EQ(closed["destroyed"], true);
  // Frame, time and event plus the two fields of the emit: nothing else may slip into the line.
  EXPECT_EQ(closed.size(), 5u);
  const nlohmann::json press = nlohmann::json::parse(raw[2]);
  EXPECT_EQ(press["x"], 270.5);
  EXPECT_EQ(press["y"], 12);
  EXPECT_EQ(writer->LinesWritten(), 3);
}

TEST_F(TraceTest, EveryLineIsInTheFileBeforeEmitReturns) {
  auto writer = OpenWriter();
  // Reads the file back while the writer is still open, so text left in a buffer would show as a
  // missing line in the very first pass.
  for (int i = 1; i <= 4; ++i) {
    eng::Trace::Emit("prefs", {{"key", "GameLevel"}, {"value", i}});
    const std::vector<nlohmann::json> lines = ReadTrace(file);
    ASSERT_EQ(lines.size(), static_cast<size_t>(i));
    EXPECT_EQ(lines.back()["value"], i);
  }
}

TEST_F(TraceTest, FieldsThatWouldOverwriteTheHeaderAreLeftOutAndReportedOnce) {
  auto writer = OpenWriter();
  // Turns the writer's error log into a "log" event, which is how the report itself ends up in the
  // file. This test has no preference store to watch.
  app::TraceSources sources(world, nullptr);
  driver.Frames(2);
  for (int i = 0; i < 2; ++i) eng::Trace::Emit("status", {{"status", "Home"}, {"frame", 99}, {"event", "x"}});
  const std::vector<nlohmann::json> lines = ReadTrace(file);
  // Both emits, plus the one log line about them.
  ASSERT_EQ(lines.size(), 3u);
  // The driver's frame count wins over the 99 passed as a field.
  EXPECT_EQ(lines[0]["frame"], 2);
  EXPECT_EQ(lines[0]["event"], "status");
  EXPECT_EQ(lines[0]["status"], "Home");
  EXPECT_EQ(lines[1]["event"], "log");
  // The log line sits between the two status lines, so the report comes with the first clash and
  // the second emit adds none.
  EXPECT_EQ(lines[2]["event"], "status");
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 1);
  EXPECT_TRUE(log.Contains("trace: event 'status'", eng::ELogLevel::Error));
}

TEST_F(TraceTest, AFileThatCannotBeOpenedIsNamedWithTheReason) {
  std::string error;
  // The parent folder does not exist, and opening the writer is expected to fail instead of
  // creating it.
  EXPECT_EQ(app::TraceWriter::Open(folder / "missing/trace.jsonl", error), nullptr);
  EXPECT_EQ(error,
            "cannot open " + (folder / "missing/trace.jsonl").string() + " for writing: No such file or directory");
}

TEST_F(TraceTest, AFailedWriteStopsTheTraceWithOneErrorAndNoLoop) {
  std::string error;
  // On Linux this device opens normally but fails each write with "no space left", so the error
  // appears at the first line and not in Open.
  auto writer = app::TraceWriter::Open("/dev/full", error);
  ASSERT_NE(writer, nullptr) << error;
  // The log line about the failure comes back through the hub to the writer; it must not recurse.
  app::TraceSources sources(world, nullptr);
  for (int i = 0; i < 3; ++i) eng::Trace::Emit("status", {{"status", "Home"}});
  EXPECT_TRUE(writer->Failed());
  EXPECT_EQ(writer->Failure(), "cannot write /dev/full: No space left on device");
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 1);
  // A line counts only once it has been written, so three failed emits leave zero.
  EXPECT_EQ(writer->LinesWritten(), 0);
}

// --- the sources ---

// A scene source of empty scenes by name, enough for World::LoadScene to finish a load.
class EmptyScenes final : public eng::SceneSource {
 public:
  int SceneCount() const override { return 2; }
  std::string SceneName(int rIndex) const override { return rIndex == 0 ? "Start" : "Level_1"; }
  std::optional<std::vector<std::unique_ptr<eng::SceneObject>>> BuildScene(eng::World&, std::string_view) override {
    // An optional that holds an empty list, which is different from an empty optional: the scene
    // exists but has no objects.
    return std::vector<std::unique_ptr<eng::SceneObject>>{};
  }
};

// Records what passes through the hub, in order, without a writer or a file. The listener captures
// this, so the recorder must stay at one address until its destructor removes the listener.
class TraceHubRecorder {
 public:
  TraceHubRecorder() {
    mToken = eng::Trace::AddListener([this](std::string_view rEvent, const nlohmann::json& rFields) {
      // The fields arrive as const and are shared with the caller, so the event name is added to a
      // copy.
      nlohmann::json line = rFields;
      line["event"] = rEvent;
      lines.push_back(line);
    });
  }
  ~TraceHubRecorder() { eng::Trace::RemoveListener(mToken); }
  std::vector<nlohmann::json> lines;

 private:
  int mToken = 0;
};

TEST_F(TraceTest, SourcesPutLogLinesSceneLoadsAndPreferenceWritesOnTheHub) {
  EmptyScenes scenes;
  world.SetSceneSource(&scenes);
  eng::MemoryPrefsStore prefs;
  TraceHubRecorder hub;
  {
    // The inner block ends the sources' life before the store, scenes and recorder go, so the
    // second half can check that they detached.
    app::TraceSources sources(world, &prefs);
    eng::Log::Info("shop opens");
    eng::SceneObject& sign = world.CreateObject("Sign");
    // The object passed as context shows up in the message as its name in brackets, "no sprite
    // (Sign)".
    eng::Log::Error("no sprite", &sign);
    world.LoadScene(1);
    driver.Frame();
    prefs.SetInt("GameLevel", 3);
  }
  const std::vector<nlohmann::json> expected = {
      {{"event", "log"}, {"level", "info"}, {"message", "shop opens"}},
      {{"event", "log"}, {"level", "error"}, {"message", "no sprite (Sign)"}},
      {{"event", "scene_loaded"}, {"scene", "Level_1"}},
      {{"event", "prefs"}, {"key", "GameLevel"}, {"value", 3}},
  };
  EXPECT_EQ(hub.lines, expected);

  // Gone with the sources: nothing more reaches the hub, and the store's observer is free again.
  hub.lines.clear();
  // Repeats each kind of input from the block above, so a source that stayed attached would leave
  // a line.
  eng::Log::Info("after");
  prefs.SetInt("GameLevel", 4);
  world.LoadScene(0);
  driver.Frame();
  EXPECT_TRUE(hub.lines.empty());
}

TEST_F(TraceTest, AListenerThatLogsOnEveryEventDoesNotLoop) {
  app::TraceSources sources(world, nullptr);
  int calls = 0;
  const int token = eng::Trace::AddListener([&](std::string_view, const nlohmann::json&) {
    ++calls;
    eng::Log::Info("seen an event");
  });
  eng::Trace::Emit("status", {{"status", "Home"}});
  // The listener refers to the local calls, so it has to be removed before the test returns.
  eng::Trace::RemoveListener(token);
  // The status event, then the log line its listener wrote; that listener's second line is not re-emitted.
  EXPECT_EQ(calls, 2);
}

TEST(TraceEvents, EveryEventOfTheTraceHasItsFields) {
  const std::vector<std::pair<const char*, std::string>> expected = {
      {"scene_loaded", "scene"}, {"status", "status"},
      {"view_opened", "table"},  {"view_closed", "table, destroyed"},
      {"play_state", "state"},   {"analytics", "status, name"},
      {"prefs", "key, value"},   {"press", "x, y"},
      {"click", "path"},         {"log", "level, message"},
      {"screenshot", "file"}};
  for (const auto& [name, fields] : expected) {
    const app::TraceEventKind* event = app::FindTraceEvent(name);
    ASSERT_NE(event, nullptr) << name;
    // The names are compared as one string joined with ", ", so their order is checked too.
    EXPECT_EQ(app::TraceFieldNames(*event), fields) << name;
  }
  // A key of the line's header is not an event name, and an unknown name gives null.
  EXPECT_EQ(app::FindTraceEvent("frame"), nullptr);
}

}  // namespace
}  // namespace apptest
