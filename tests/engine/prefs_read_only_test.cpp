// A preferences file that can be read but not written (a read-only file or folder): the session
// starts from the progress it holds, runs with its writes in memory, and says once, clearly, that
// nothing will be saved and why. Nothing on disk changes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/log.h"
#include "engine/prefs/prefs_store.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using eng::ELogLevel;
using eng::LogCapture;
using eng::SqlitePrefsStore;
using testing::HasSubstr;
using testing::Not;

// File permissions do not hold back the superuser: a test run as root does its reading as "nobody".
class AsOrdinaryUser {
 public:
  AsOrdinaryUser() {
    if (geteuid() != 0) return;
    mDropped = setegid(kNobody) == 0 && seteuid(kNobody) == 0;
  }
  ~AsOrdinaryUser() {
    if (mDropped) {
      if (seteuid(0) != 0 || setegid(0) != 0) std::abort();
    }
  }
  AsOrdinaryUser(const AsOrdinaryUser&) = delete;
  AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

 private:
  static constexpr uid_t kNobody = 65534;
  bool mDropped = false;
};

bool CanWrite(const fs::path& rPath) { return faccessat(AT_FDCWD, rPath.c_str(), W_OK, AT_EACCESS) == 0; }

std::string ReadBytes(const fs::path& rFile) {
  std::ifstream in(rFile, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ReadOnlyCase {
  const char* label;
  bool fileReadOnly;  // the file and its log
  bool folderReadOnly;
  bool logHoldsTheLastWrite;  // a kill left the newest level in the write-ahead log
  bool fileExists;
  const char* reason;
  int level;  // what the session starts from (0: nothing could be read)
  const char* note;  // a part of the message about what could not be read; empty: none
};

const ReadOnlyCase kCases[] = {
    {"ReadOnlyFile", true, false, false, true, "the file is read-only", 6, ""},
    {"ReadOnlyFolder", false, true, false, true, "its folder is read-only", 6, ""},
    {"ReadOnlyFileAndFolder", true, true, false, true, "the file is read-only", 6, ""},
    {"ReadOnlyFileWithItsLog", true, false, true, true, "the file is read-only", 7, ""},
    // SQLite cannot fold a log into the file without its shared-memory index beside it: the file is read as
    // it stands, and the message says what that leaves out.
    {"ReadOnlyFileAndFolderWithALog", true, true, true, true, "the file is read-only", 6, "the latest changes, in '"},
    {"ReadOnlyFolderWithoutAFile", false, true, false, false, "its folder is read-only", 0, ""},
};

void PrintTo(const ReadOnlyCase& rCase, std::ostream* rOut) { *rOut << rCase.label; }

class PrefsReadOnly : public ::testing::TestWithParam<ReadOnlyCase> {};

TEST_P(PrefsReadOnly, StartsFromWhatTheFileHoldsAndSaysOnceThatNothingIsSaved) {
  eng::Log::SetConsoleEnabled(false);
  const ReadOnlyCase& c = GetParam();
  testsupport::TempFolder folder("prefs-ro");
  const fs::path data = folder / "data";
  const fs::path file = data / "prefs.sqlite3";
  fs::create_directories(data);
  if (c.fileExists) {
    auto store = SqlitePrefsStore::Open(file);
    store->SetInt("GameLevel", 6);
    store->SetInt("PlayerMoney", 123);
  }
  if (c.logHoldsTheLastWrite) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      auto store = SqlitePrefsStore::Open(file);
      store->SetInt("GameLevel", 7);
      _exit(0);  // no close: the write stays in the log
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(fs::exists(file.string() + "-wal"));
  }
  const std::string before = c.fileExists ? ReadBytes(file) : "";
  fs::permissions(folder.Path(), fs::perms(0755));
  for (const fs::path& path : {file, fs::path(file.string() + "-wal")}) {
    if (fs::exists(path)) fs::permissions(path, c.fileReadOnly ? fs::perms(0444) : fs::perms(0666));
  }
  fs::permissions(data, c.folderReadOnly ? fs::perms(0555) : fs::perms(0777));

  {
    AsOrdinaryUser ordinary;
    if (CanWrite(c.folderReadOnly ? data : file)) GTEST_SKIP() << "this user may write read-only files";
    LogCapture log;
    std::vector<std::string> told;
    auto store = SqlitePrefsStore::Open(file);
    store->SetWriteObserver([&told](std::string_view rKey, int) { told.emplace_back(rKey); });
    EXPECT_FALSE(store->IsSavingToFile());
    EXPECT_EQ(store->GetInt("GameLevel"), c.level);
    EXPECT_EQ(store->GetInt("PlayerMoney"), c.level == 0 ? 0 : 123);

    ASSERT_EQ(log.Count(ELogLevel::Error), 1);
    const std::string& message = log.Lines()[0].message;
    EXPECT_THAT(message, HasSubstr("prefs: cannot save to '" + file.string() + "' (" + c.reason + ")"));
    EXPECT_THAT(message, HasSubstr(c.level != 0 ? "the progress it holds was read, but this session's changes are "
                                                  "kept in memory only"
                                                : "this session's progress is kept in memory only"));
    EXPECT_THAT(message, HasSubstr(c.note));
    EXPECT_THAT(message, Not(HasSubstr("descriptor")));

    // The session goes on from memory, with no further word per write and nothing told as saved.
    store->SetInt("GameLevel", 8);
    store->SetInt("PlayerMoney", 200);
    EXPECT_EQ(store->GetInt("GameLevel"), 8);
    EXPECT_EQ(log.Count(ELogLevel::Error), 1);
    EXPECT_TRUE(told.empty());
  }
  fs::permissions(data, fs::perms(0755));
  for (const fs::path& path : {file, fs::path(file.string() + "-wal")}) {
    if (fs::exists(path)) fs::permissions(path, fs::perms(0644));
  }
  EXPECT_EQ(c.fileExists ? ReadBytes(file) : "", before);
  if (c.fileExists) {
    LogCapture log;
    EXPECT_EQ(SqlitePrefsStore::Open(file)->GetInt("GameLevel"), c.logHoldsTheLastWrite ? 7 : 6);
    EXPECT_EQ(log.Count(ELogLevel::Error), 0);
  } else {
    EXPECT_FALSE(fs::exists(file));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PrefsReadOnly, ::testing::ValuesIn(kCases),
                         [](const auto& rInfo) { return std::string(rInfo.param.label); });

}  // namespace
