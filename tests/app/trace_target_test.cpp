// Where --trace may write: never over a file the run keeps, reads or writes, however the path is
// spelled (links, "./", "..", hard links), and never over an existing file that is not a trace.
// The table checks the rule alone; the runs below check that a refused trace leaves the save intact.
#include "app/trace_target.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <sstream>
#include <string>

#include "app/headless_run.h"
#include "app_test_support.h"
#include "engine/log.h"
#include "engine/prefs/prefs_store.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

// A run's surroundings in a scratch folder: data/ with a save and analytics, assets/ with a scene,
// a script that takes a screenshot.
struct Layout {
  // Writes real files, because links and first lines can only be checked on disk. The contents are
  // placeholders: the save is plain text and no database is opened here.
  explicit Layout(const fs::path& rRoot) : root(rRoot) {
    fs::create_directories(root / "data");
    fs::create_directories(root / "assets/Scenes");
    WriteFile(root / "data/prefs.sqlite3", "the player's progress");
    WriteFile(root / "data/prefs.sqlite3-wal", "the last writes");
    WriteFile(root / "data/prefs.sqlite3.corrupt-20260101-120000", "an older save, moved aside");
    // Each line here is a JSON object too, but without the frame, time and event that the earlier
    // trace in the table has.
    WriteFile(root / "data/analytics.jsonl", "{\"time\":\"t\",\"status\":\"start\",\"name\":\"Level_1\"}\n");
    WriteFile(root / "assets/Project.json", "{\"scenes\": [\"Boot\"]}");
    WriteFile(root / "assets/Scenes/Boot.json", "{\"roots\": []}");
    WriteFile(root / "run.txt", "screenshot shots/end.png\n");
    neighbours.dataDir = root / "data";
    neighbours.assets = root / "assets";
    neighbours.script = root / "run.txt";
    // Neither the shots folder nor the picture is created, so this neighbour is known by its path
    // alone.
    neighbours.screenshots = {root / "shots/end.png"};
  }
  fs::path root;
  app::TraceNeighbours neighbours;
};

// The target is a function because its links and files can only be made once the case's scratch
// folder exists.
struct TargetCase {
  const char* label;
  // Makes whatever the case needs and returns the --trace path.
  std::function<fs::path(const fs::path& rRoot)> target;
  // Kept to a fragment so that a case pins down which neighbour was named without repeating the
  // whole message.
  const char* clash;  // a part of the refusal; empty: the trace may be written there
};

// The refused cases come first, then those that may be written. Each refused one names a different
// neighbour or reaches the same one by another route, so a check that compares path strings alone
// would let several through.
const TargetCase kTargetCases[] = {
    {"TheSave", [](const fs::path& rRoot) { return rRoot / "data/prefs.sqlite3"; },
     "that is the preferences store (the player's progress), which this run keeps"},
    {"TheSaveByDotAndDotDot", [](const fs::path& rRoot) { return rRoot / "assets/../data/./prefs.sqlite3"; },
     "that is the preferences store"},
    {"TheSaveThroughASymlink",
     [](const fs::path& rRoot) {
       // The link itself has a harmless name in another folder; the clash shows only when the link
       // is followed.
       fs::create_symlink(rRoot / "data/prefs.sqlite3", rRoot / "link.jsonl");
       return rRoot / "link.jsonl";
     },
     "that is the preferences store"},
    {"TheSaveThroughALinkedFolder",
     [](const fs::path& rRoot) {
       // Here the last part of the path is no link but its parent folder is, so the folders have
       // to be resolved as well.
       fs::create_directory_symlink(rRoot / "data", rRoot / "alias");
       return rRoot / "alias/prefs.sqlite3";
     },
     "that is the preferences store"},
    {"TheSaveByAHardLink",
     [](const fs::path& rRoot) {
       // A hard link has nothing to follow: both names are equal and resolve to themselves. Only
       // comparing the identity of the files on disk finds this one.
       fs::create_hard_link(rRoot / "data/prefs.sqlite3", rRoot / "hard.jsonl");
       return rRoot / "hard.jsonl";
     },
     "that is the preferences store"},
    {"ASymlinkToTheShmNotYetMade",
     [](const fs::path& rRoot) {
       // The target is relative to the link's own folder and does not exist yet, so there is no
       // file whose identity could be compared. Opening the link for writing would create the
       // journal file, which is why the path it points to must be judged.
       fs::create_symlink("data/prefs.sqlite3-shm", rRoot / "dangling.jsonl");
       return rRoot / "dangling.jsonl";
     },
     "that is a journal of the preferences store, which this run keeps"},
    {"TheWriteAheadLog", [](const fs::path& rRoot) { return rRoot / "data/prefs.sqlite3-wal"; },
     "a journal of the preferences store"},
    {"TheRollbackJournal", [](const fs::path& rRoot) { return rRoot / "data/prefs.sqlite3-journal"; },
     "a journal of the preferences store"},
    {"AMovedAsideSave", [](const fs::path& rRoot) { return rRoot / "data/prefs.sqlite3.corrupt-20260101-120000"; },
     "a file of the game's data folder, which this run keeps"},
    {"TheAnalytics", [](const fs::path& rRoot) { return rRoot / "data/analytics.jsonl"; },
     "that is the analytics file, which this run keeps"},
    {"TheScript", [](const fs::path& rRoot) { return rRoot / "run.txt"; }, "that is the script, which this run reads"},
    {"AnAssetDocument", [](const fs::path& rRoot) { return rRoot / "assets/Scenes/Boot.json"; },
     "that is a file of the asset folder, which this run reads"},
    {"ANewFileInTheAssets", [](const fs::path& rRoot) { return rRoot / "assets/trace.jsonl"; },
     "a file of the asset folder"},
    {"AnAssetByAHardLink",
     [](const fs::path& rRoot) {
       // The path lies outside the asset folder, so a test for being inside that folder does not
       // catch it; the file has to be recognised as one of the folder's own.
       fs::create_hard_link(rRoot / "assets/Project.json", rRoot / "project-link.jsonl");
       return rRoot / "project-link.jsonl";
     },
     "a file of the asset folder"},
    {"TheScriptsScreenshot",
     [](const fs::path& rRoot) {
       // Makes the folder so that shots/.. can be resolved on disk. The picture is still absent,
       // so the match rests on the cleaned path.
       fs::create_directories(rRoot / "shots");
       return rRoot / "shots/../shots/end.png";
     },
     "that is a screenshot the script writes"},
    {"SomeonesFile",
     [](const fs::path& rRoot) {
       WriteFile(rRoot / "notes.txt", "shopping list\n");
       return rRoot / "notes.txt";
     },
     "the file exists and is not a trace (its first line is not a trace line)"},
    {"AFolder", [](const fs::path& rRoot) { return rRoot / "assets/.."; }, "is a folder, not a file"},
    // What a trace may replace or write to.
    {"ANewFile", [](const fs::path& rRoot) { return rRoot / "trace.jsonl"; }, ""},
    {"ANewFileInTheDataFolder", [](const fs::path& rRoot) { return rRoot / "data/trace.jsonl"; }, ""},
    {"AnEarlierTrace",
     [](const fs::path& rRoot) {
       // The second line is cut off, as in a run that was interrupted. It is still accepted, since
       // the first line alone decides whether a file is a trace.
       WriteFile(rRoot / "old.jsonl", "{\"frame\":0,\"time\":0.0,\"event\":\"scene_loaded\",\"scene\":\"Boot\"}\n{");
       return rRoot / "old.jsonl";
     },
     ""},
    {"AnEmptyFile",
     [](const fs::path& rRoot) {
       // An empty file has no first line to judge, yet it is accepted, as there is nothing in it
       // to lose.
       WriteFile(rRoot / "empty.jsonl", "");
       return rRoot / "empty.jsonl";
     },
     ""},
    {"DevNull", [](const fs::path&) { return fs::path("/dev/null"); }, ""},
};

void PrintTo(const TargetCase& rCase, std::ostream* rOut) { *rOut << rCase.label; }

class TraceTargetTest : public ::testing::TestWithParam<TargetCase> {};

TEST_P(TraceTargetTest, RefusesWhatTheRunKeepsOrReadsAndNamesTheClash) {
  TempFolder folder;
  // Must come before the target is made: a hard link can only be created to a file that exists.
  const Layout layout(folder.Path());
  const fs::path trace = GetParam().target(folder.Path());
  const std::string refusal = app::CheckTraceTarget(trace, layout.neighbours);
  if (std::string(GetParam().clash).empty()) {
    EXPECT_EQ(refusal, "");
    return;
  }
  // The message repeats the path as it was given and not what it resolves to, so a link is
  // reported under the name the user typed.
  EXPECT_EQ(refusal.rfind("--trace " + trace.string() + ": ", 0), 0u) << refusal;
  EXPECT_NE(refusal.find(GetParam().clash), std::string::npos) << refusal;
  // The refusal has to stay on one line, with no line break even at its end.
  EXPECT_EQ(refusal.find('\n'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, TraceTargetTest, ::testing::ValuesIn(kTargetCases),
                         [](const auto& rInfo) { return std::string(rInfo.param.label); });

// The run itself: a trace named after the save is refused before anything is opened, the save keeps
// every row, and the same run with another trace file goes ahead.
TEST(TraceTargetRun, ATraceOverTheSaveIsRefusedAndTheSaveKeepsItsRows) {
  eng::Log::SetConsoleEnabled(false);
  TempFolder folder;
  const fs::path data = folder / "data";
  {
    // The store is closed at the end of this block, so the bytes read next are those of a file
    // that no connection is still writing.
    auto store = eng::SqlitePrefsStore::Open(data / "prefs.sqlite3");
    store->SetInt("GameLevel", 5);
    store->SetInt("PlayerMoney", 123);
  }
  const std::string saved = ReadFile(data / "prefs.sqlite3");
  app::Options options;
  options.headless = true;
  options.dataDir = data;
  options.seed = 1;
  app::GameBootstrap bootstrap;
  // Lets the run start without an asset folder, which this test does not set up.
  bootstrap.needsAssets = false;
  bool built = false;
  // Records that the run got as far as building the game, then asks it to quit with code 0 so that
  // the accepted run ends by itself.
  bootstrap.build = [&built](app::GameContext& rContext) {
    built = true;
    rContext.control.RequestQuit(0);
    return true;
  };

  // The same options are used each time and only the trace path changes. The analytics file does
  // not exist yet at this point, so it has to be refused by its place in the data folder.
  for (const fs::path& trace : {data / "prefs.sqlite3", data / "." / "prefs.sqlite3-wal", data / "analytics.jsonl"}) {
    options.trace = trace;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(app::RunHeadless(options, bootstrap, out, err), app::kUsageExitCode) << trace;
    EXPECT_EQ(err.str().rfind("tailor: --trace " + trace.string() + ": that is ", 0), 0u) << err.str();
    // The refusal must come before the game is built, not after a partial start.
    EXPECT_FALSE(built);
  }
  // Compared byte for byte before the store is opened again, since opening it could itself touch
  // the file.
  EXPECT_EQ(ReadFile(data / "prefs.sqlite3"), saved);
  // A refused run leaves no new file behind either.
  EXPECT_FALSE(fs::exists(data / "analytics.jsonl"));
  auto store = eng::SqlitePrefsStore::Open(data / "prefs.sqlite3");
  EXPECT_EQ(store->GetInt("GameLevel"), 5);
  EXPECT_EQ(store->GetInt("PlayerMoney"), 123);
  // Closes the test's own connection before the next run uses the same data folder.
  store.reset();

  // The data folder as such is not off limits; a new name in it is a valid target.
  options.trace = data / "trace.jsonl";
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(app::RunHeadless(options, bootstrap, out, err), 0) << err.str();
  // The flag was still false after the refused runs, so it can only have been set by this one.
  EXPECT_TRUE(built);
}

}  // namespace
}  // namespace apptest
