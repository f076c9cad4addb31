/*
 * Checks that a progression event becomes one JSON line in analytics.jsonl and one event on the
 * trace hub, and that a failed write is reported instead. An Analytics object gets its data folder
 * first, is then initialized, and takes events after that; success is judged by reading the file
 * back, and failure by the returned value, the captured log and the silent trace. The failures
 * come from real conditions of the file system, such as a missing folder or a full device, so the
 * reasons in the log are the system's own. The last test covers the UTC time format separately.
 */
#include "sdk/analytics.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/trace.h"
#include "sdk/utc_time.h"
#include "temp_folder.h"
#include "file_size_limit.h"

namespace {

using sdk::Analytics;
using sdk::EProgressionStatus;
using sdktest::ReadFile;
using sdktest::TempFolder;

// The newline is dropped, and a last line without one still counts, so the result does not tell
// whether the text ended in a newline. Empty text gives no lines.
std::vector<std::string> Lines(const std::string& rText) {
  std::vector<std::string> lines;
  std::istringstream in(rText);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Records the trace hub's analytics events while alive.
class TraceRecorder {
 public:
  TraceRecorder() {
    // The listener captures this object's address, so it must be removed by its token before the
    // object is gone; the destructor does that. Events of other kinds pass by unrecorded.
    mToken = eng::Trace::AddListener([this](std::string_view rEvent, const nlohmann::json& rFields) {
      if (rEvent == "analytics") events.push_back(rFields);
    });
  }
  ~TraceRecorder() { eng::Trace::RemoveListener(mToken); }
  std::vector<nlohmann::json> events;

 private:
  int mToken = 0;
};

class AnalyticsTest : public ::testing::Test {
 protected:
  // The body runs after all the members are built, so the log capture and the trace recorder are
  // already listening when Initialize is called.
  AnalyticsTest() {
    eng::Log::SetConsoleEnabled(false);
    analytics.SetDataFolder(folder.Path());
    analytics.Initialize();
  }

  // Declared first and therefore destroyed last, so the folder still exists while the analytics
  // object is torn down.
  TempFolder folder;
  Analytics analytics;
  eng::LogCapture log;
  TraceRecorder trace;
};

TEST_F(AnalyticsTest, EveryEventIsOnDiskWhenTheCallReturns) {
  struct Event {
    EProgressionStatus status;
    const char* name;
  };
  const std::vector<Event> events = {{EProgressionStatus::Start, "Level_1"},
                                     {EProgressionStatus::Complete, "Level_1"},
                                     {EProgressionStatus::Start, "Level_2"}};
  // Three digits of milliseconds and a closing Z are required; regex_match must cover the whole
  // text, so a UTC offset or a missing fraction fails.
  const std::regex isoUtc(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z)");
  for (size_t i = 0; i < events.size(); ++i) {
    ASSERT_TRUE(analytics.ProgressionEvent(events[i].status, events[i].name));
    // Read back by a separate reader right away: the line must have been flushed, not buffered.
    const std::vector<std::string> lines = Lines(ReadFile(folder.Path() / "analytics.jsonl"));
    ASSERT_EQ(lines.size(), i + 1);
    // Earlier lines are checked again after each event, so a write that replaced or damaged them
    // would be noticed at once.
    for (size_t k = 0; k <= i; ++k) {
      const nlohmann::json line = nlohmann::json::parse(lines[k]);
      // Exactly three fields are allowed, so an additional one fails as well.
      ASSERT_EQ(line.size(), 3u) << lines[k];
      EXPECT_EQ(line["status"], sdk::ProgressionStatusName(events[k].status));
      EXPECT_EQ(line["name"], events[k].name);
      EXPECT_TRUE(std::regex_match(line["time"].get<std::string>(), isoUtc)) << lines[k];
    }
  }
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

TEST_F(AnalyticsTest, EventsAreAppendedToAnEarlierSessionsFile) {
  ASSERT_TRUE(analytics.ProgressionEvent(EProgressionStatus::Start, "Level_1"));
  // The first object is still alive here, so the second has to append to a file that another
  // instance has already written, and must not truncate it.
  Analytics nextSession;
  nextSession.SetDataFolder(folder.Path());
  nextSession.Initialize();
  ASSERT_TRUE(nextSession.ProgressionEvent(EProgressionStatus::Complete, "Level_1"));
  const std::vector<std::string> lines = Lines(ReadFile(analytics.FilePath()));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(nlohmann::json::parse(lines[0])["status"], "start");
  EXPECT_EQ(nlohmann::json::parse(lines[1])["status"], "complete");
}

TEST_F(AnalyticsTest, AwkwardNamesStayOneValidJsonLine) {
  // A quote, a line break, a backslash and the byte FF, which cannot occur in UTF-8. An unescaped
  // line break would split its event and spoil the count of three lines below.
  const std::string names[] = {"say \"hi\"\nnew line", "back\\slash", std::string("bad \xff utf8")};
  for (const std::string& name : names) ASSERT_TRUE(analytics.ProgressionEvent(EProgressionStatus::Start, name));
  const std::vector<std::string> lines = Lines(ReadFile(analytics.FilePath()));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(nlohmann::json::parse(lines[0])["name"], names[0]);
  EXPECT_EQ(nlohmann::json::parse(lines[1])["name"], names[1]);
  // EF BF BD is the UTF-8 form of U+FFFD, the replacement character. By default nlohmann's dump
  // throws on invalid bytes, so the writer has to ask for replacement to keep the event.
  EXPECT_EQ(nlohmann::json::parse(lines[2])["name"], "bad \xEF\xBF\xBD utf8");
}

TEST_F(AnalyticsTest, EachEventIsEmittedToTheTrace) {
  analytics.ProgressionEvent(EProgressionStatus::Start, "Level_4");
  analytics.ProgressionEvent(EProgressionStatus::Complete, "Level_4");
  ASSERT_EQ(trace.events.size(), 2u);
  // Equality covers the whole object, so the traced event holds status and name but not the time
  // that the file line carries.
  EXPECT_EQ(trace.events[0], (nlohmann::json{{"status", "start"}, {"name", "Level_4"}}));
  EXPECT_EQ(trace.events[1], (nlohmann::json{{"status", "complete"}, {"name", "Level_4"}}));
}

TEST_F(AnalyticsTest, EventBeforeInitializeIsRefusedAndNamed) {
  // A separate object is needed, because the fixture's own has already been initialized.
  Analytics early;
  early.SetDataFolder(folder.Path());
  EXPECT_FALSE(early.ProgressionEvent(EProgressionStatus::Start, "Level_1"));
  EXPECT_TRUE(log.Contains("before Initialize", eng::ELogLevel::Error));
  EXPECT_TRUE(log.Contains("Level_1", eng::ELogLevel::Error));
  // Both objects use the same folder, so this also shows that the fixture's Initialize did not
  // create the file; it appears with the first recorded event.
  EXPECT_FALSE(std::filesystem::exists(early.FilePath()));
  EXPECT_TRUE(trace.events.empty());
}

// Each way the file can fail to take a line: the call returns false, never throws, each lost event is
// logged naming the event, the file and the reason, and none reaches the trace as recorded.
struct FailureCase {
  // Also becomes the test's name, so it may hold only characters that googletest accepts there,
  // which rules out spaces.
  const char* label;
  const char* reason;  // part of the logged message
  // Prepares the data folder inside rRoot and returns it.
  std::filesystem::path (*prepare)(const std::filesystem::path& rRoot);
};

// The reasons are the system's error texts, except in the last case, where the message is the
// library's own because the path is empty. The first case also requires that a missing folder is
// not created on the way.
const FailureCase kFailureCases[] = {
    {"FolderMissing", "No such file or directory",
     [](const std::filesystem::path& rRoot) { return rRoot / "missing"; }},
    {"FileIsAFolder", "Is a directory",
     [](const std::filesystem::path& rRoot) {
       // A directory takes the file's name, so opening it for writing fails.
       std::filesystem::create_directories(rRoot / "analytics.jsonl");
       return rRoot;
     }},
    {"DiskFull", "No space left on device",
     [](const std::filesystem::path& rRoot) {
       // On Linux /dev/full can be opened, but writes to it fail with "No space left on device".
       // The error therefore arrives when the line is written out, later than in the other cases.
       std::filesystem::create_symlink("/dev/full", rRoot / "analytics.jsonl");
       return rRoot;
     }},
    {"NoFolderSet", "no data folder is set", [](const std::filesystem::path&) { return std::filesystem::path(); }},
};

// Googletest finds this by the argument's type and prints the label; without it, a failure would
// show the struct as raw bytes.
void PrintTo(const FailureCase& rCase, std::ostream* rOut) { *rOut << rCase.label; }

class AnalyticsFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(AnalyticsFailureTest, EachLostEventIsLoggedAndNoneTracedAsRecorded) {
  eng::Log::SetConsoleEnabled(false);
  TempFolder folder;
  Analytics analytics;
  analytics.SetDataFolder(GetParam().prepare(folder.Path()));
  analytics.Initialize();
  // Capture starts after Initialize, so the exact count below covers just the three events.
  eng::LogCapture log;
  TraceRecorder trace;

  EXPECT_NO_THROW({
    EXPECT_FALSE(analytics.ProgressionEvent(EProgressionStatus::Start, "Level_1"));
    EXPECT_FALSE(analytics.ProgressionEvent(EProgressionStatus::Complete, "Level_1"));
    EXPECT_FALSE(analytics.ProgressionEvent(EProgressionStatus::Start, "Level_2"));
  });
  // The messages are read by position next, so the test stops here if the count is wrong.
  ASSERT_EQ(log.Count(eng::ELogLevel::Error), 3);
  const char* events[] = {"start 'Level_1'", "complete 'Level_1'", "start 'Level_2'"};
  for (size_t i = 0; i < 3; ++i) {
    const std::string& message = log.Lines()[i].message;
    EXPECT_NE(message.find(std::string("progression event ") + events[i] + " was not recorded"), std::string::npos)
        << message;
    EXPECT_NE(message.find("analytics.jsonl"), std::string::npos) << message;
    EXPECT_NE(message.find(GetParam().reason), std::string::npos) << message;
  }
  // The run counts failed calls whatever their status or level: three different events give 3.
  EXPECT_EQ(analytics.FailuresInARow(), 3);
  EXPECT_TRUE(trace.events.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, AnalyticsFailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const auto& rInfo) { return std::string(rInfo.param.label); });

TEST(AnalyticsRecovery, ASuccessEndsTheRunOfFailuresSoTheNextFailureIsLoggedAgain) {
  eng::Log::SetConsoleEnabled(false);
  TempFolder folder;
  // The folder is named but not created yet, so the first event fails.
  const std::filesystem::path dataFolder = folder.Path() / "data";
  Analytics analytics;
  analytics.SetDataFolder(dataFolder);
  analytics.Initialize();
  eng::LogCapture log;

  EXPECT_FALSE(analytics.ProgressionEvent(EProgressionStatus::Start, "Level_1"));
  std::filesystem::create_directories(dataFolder);
  EXPECT_TRUE(analytics.ProgressionEvent(EProgressionStatus::Start, "Level_1"));
  EXPECT_EQ(analytics.FailuresInARow(), 0);
  // On POSIX a file kept open since the last write would still accept a line after its deletion.
  // The failure expected next therefore requires the path to be looked up again for the new event.
  std::filesystem::remove_all(dataFolder);
  EXPECT_FALSE(analytics.ProgressionEvent(EProgressionStatus::Complete, "Level_1"));
  // One error for the failure before the success and one for the failure after it; the success
  // adds none.
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 2);
}

using testsupport::FileSizeLimit;

// A disk that fills up in the middle of a line: the part that got in is taken back, so the file holds
// whole lines only and the next event starts a line of its own. The failed event is not traced.
TEST_F(AnalyticsTest, AShortWriteLeavesNoHalfLine) {
  ASSERT_TRUE(analytics.ProgressionEvent(EProgressionStatus::Start, "Level_1"));
  const std::string before = ReadFile(analytics.FilePath());
  // Each value leaves too little room for the new line. "complete" is three letters longer than
  // "start", so the line needs before.size() + 3 bytes, and even the largest value falls 4 bytes
  // short.
  for (const size_t room : {size_t{1}, size_t{20}, before.size() - 1}) {
    SCOPED_TRACE("room for " + std::to_string(room) + " bytes");
    // Drops the first event's trace record, so that the check for an empty trace concerns the
    // failed event.
    trace.events.clear();
    {
      // The inner block ends the limit before the file is read back and before the last event,
      // which has to succeed.
      const FileSizeLimit full(before.size() + room);
      EXPECT_FALSE(analytics.ProgressionEvent(EProgressionStatus::Complete, "Level_1"));
    }
    EXPECT_EQ(ReadFile(analytics.FilePath()), before);
    EXPECT_TRUE(trace.events.empty());
    EXPECT_TRUE(log.Contains("progression event complete 'Level_1' was not recorded", eng::ELogLevel::Error));
    EXPECT_TRUE(log.Contains("File too large", eng::ELogLevel::Error));
  }
  ASSERT_TRUE(analytics.ProgressionEvent(EProgressionStatus::Complete, "Level_1"));
  const std::vector<std::string> lines = Lines(ReadFile(analytics.FilePath()));
  ASSERT_EQ(lines.size(), 2u);
  for (const std::string& line : lines) EXPECT_NO_THROW(nlohmann::json::parse(line)) << line;
  EXPECT_EQ(nlohmann::json::parse(lines[1])["status"], "complete");
  // The last round left the trace empty, so this one record belongs to the event that succeeded
  // after the limit was gone.
  EXPECT_EQ(trace.events.size(), 1u);
}

TEST(AnalyticsInstance, IsOneObjectForTheWholeProcess) { EXPECT_EQ(&Analytics::Instance(), &Analytics::Instance()); }

TEST(UtcTime, FormatsIso8601WithMilliseconds) {
  using namespace std::chrono;
  struct Case {
    system_clock::time_point time;
    const char* text;
  };
  // The cases take the epoch itself, the last millisecond of a leap day, and a leap day in 2000, a
  // century year that is a leap year because 400 divides it. For -1 ms the division must round
  // down, to second -1 with 999 ms left; rounding toward zero would give second 0 and -1 ms.
  const Case cases[] = {
      {system_clock::time_point{}, "1970-01-01T00:00:00.000Z"},
      {system_clock::time_point{milliseconds(1709251199999)}, "2024-02-29T23:59:59.999Z"},
      {system_clock::time_point{milliseconds(951782400000)}, "2000-02-29T00:00:00.000Z"},
      // Before 1970 the milliseconds still count up from the whole second below.
      {system_clock::time_point{milliseconds(-1)}, "1969-12-31T23:59:59.999Z"},
  };
  for (const Case& c : cases) EXPECT_EQ(sdk::FormatUtcIso8601(c.time), c.text);
}

}  // namespace
