/*
 * Checks the preferences stores through their public calls: one set of tests runs the same
 * expectations against the memory store and the SQLite store, and the rest work on real files. A
 * file test prepares the file or its surroundings, starts a LogCapture, opens the store, then
 * compares the session's values, the logged errors and what is left on disk. The capture has to
 * exist before the open, because what is wrong with a file is logged during Open. A store holds
 * its file while it is open, so a test closes it, by reset or at the end of a block, before it
 * opens the same path again to see what was really saved.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/log.h"
#include "engine/prefs/prefs_move_aside.h"
#include "engine/prefs/prefs_store.h"
#include "file_size_limit.h"

namespace {

namespace fs = std::filesystem;
using eng::ELogLevel;
using eng::LogCapture;
using eng::MemoryPrefsStore;
using eng::PrefsStore;
using eng::SqlitePrefsStore;
using testing::HasSubstr;
using testing::Not;

// A fresh folder per test, removed with everything in it when the test ends.
class TempFolder {
 public:
  // mkdtemp overwrites the six X's in the buffer it is given and creates the folder under that
  // unique name, so the pattern is a mutable string and becomes the path only after the call
  // succeeds.
  TempFolder() {
    std::string pattern = (fs::path(testing::TempDir()) / "prefs-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
    mPath = pattern;
  }
  // The error_code overload keeps a failed removal from throwing out of the destructor. As a
  // fixture member the folder outlives the test body's locals, so stores opened there are closed
  // before their files go.
  ~TempFolder() {
    std::error_code ignored;
    fs::remove_all(mPath, ignored);
  }
  // Two copies would both remove the same folder, the first while the other was still in use.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const fs::path& Path() const { return mPath; }

 private:
  fs::path mPath;
};

// A file that is missing reads as an empty string, so a comparison with non-empty content also
// proves that the file exists.
std::string ReadBytes(const fs::path& rFile) {
  std::ifstream in(rFile, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates the file or replaces all of its content; an empty string gives a zero-byte file. The
// folder must already exist, since a failed open is not reported here.
void WriteBytes(const fs::path& rFile, const std::string& rBytes) {
  std::ofstream out(rFile, std::ios::binary | std::ios::trunc);
  out.write(rBytes.data(), static_cast<std::streamsize>(rBytes.size()));
}

// Appends to the whole name, the way SQLite names its companion files: "prefs.sqlite3" with "-wal"
// gives "prefs.sqlite3-wal", with no separator and no change of extension.
fs::path WithSuffix(const fs::path& rFile, const std::string& rSuffix) { return fs::path(rFile.string() + rSuffix); }

// Builds a database by hand with the SQLite library, for files our own writer would never produce.
void MakeDatabase(const fs::path& rFile, const std::string& rSql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(rFile.string().c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int code = sqlite3_exec(db, rSql.c_str(), nullptr, nullptr, &error);
  // The error text belongs to SQLite, so it is copied before it is freed. The connection is closed
  // before the assertion as well, because a failing ASSERT returns from this function at once.
  const std::string message = error != nullptr ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(code, SQLITE_OK) << message;
}

// The table shape the store accepts. Cases that add a trigger or bad rows build on it, so that the
// table itself gives no reason to reject the file.
constexpr const char* kOurTable = "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);";

// A real store with enough rows to fill several pages, closed so the file holds everything.
void MakeFullStore(const fs::path& rFile) {
  auto store = SqlitePrefsStore::Open(rFile);
  ASSERT_TRUE(store->IsSavingToFile());
  for (int level = 0; level < 150; ++level) store->SetInt("level." + std::to_string(level) + ".best_stitch_score", level);
  // The damaged-file test later expects "coins" to be absent, so this row would show up if
  // anything from the old file leaked into its replacement.
  store->SetInt("coins", 40);
}

// Finds the main files that were moved aside, so the count equals the number of damaged files and
// not the number of files on disk. The result is sorted because directory iteration has no fixed
// order.
std::vector<fs::path> AsideFiles(const fs::path& rFolder, const std::string& rPrefix) {
  std::vector<fs::path> found;
  for (const fs::directory_entry& entry : fs::directory_iterator(rFolder)) {
    const std::string name = entry.path().filename().string();
    // A log moved along with its database also carries the prefix:
    // "prefs.sqlite3.corrupt-20261222-231500-wal" is skipped, while the same name without "-wal"
    // is counted.
    const bool companion = name.ends_with("-wal") || name.ends_with("-journal") || name.ends_with("-shm");
    if (name.starts_with(rPrefix + ".corrupt-") && !companion) found.push_back(entry.path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

// Gives each test its own folder and a path inside it. File() only names the path; nothing exists
// there until the test or a store creates it.
class PrefsFileTest : public testing::Test {
 protected:
  fs::path File() const { return mFolder.Path() / "prefs.sqlite3"; }
  std::vector<fs::path> Asides() const { return AsideFiles(mFolder.Path(), "prefs.sqlite3"); }

  TempFolder mFolder;
};

// ---- The behaviour every kind of store shares --------------------------------------------------

struct MemoryKind {
  // Takes the path only to have the same signature as the SQLite kind, so that SetUp can call
  // either one.
  static std::unique_ptr<PrefsStore> Make(const fs::path&) { return std::make_unique<MemoryPrefsStore>(); }
};
struct SqliteKind {
  static std::unique_ptr<PrefsStore> Make(const fs::path& rFile) { return SqlitePrefsStore::Open(rFile); }
};

// Holds the store as a PrefsStore, so the tests below can use only what both kinds offer. A new
// kind joins by supplying a static Make and an entry in StoreKinds.
template <typename Kind>
class PrefsStoreContractTest : public PrefsFileTest {
 protected:
  void SetUp() override { mStore = Kind::Make(File()); }
  // Declared in the derived class, so it is destroyed before the folder in the base class and the
  // SQLite file is closed before it is removed.
  std::unique_ptr<PrefsStore> mStore;
};

struct StoreKindNames {
  template <typename Kind>
  static std::string GetName(int) {
    // Every kind other than MemoryKind is labelled "Sqlite", so a third kind needs its own branch
    // here to get its own name.
    return std::is_same_v<Kind, MemoryKind> ? "Memory" : "Sqlite";
  }
};
using StoreKinds = testing::Types<MemoryKind, SqliteKind>;
TYPED_TEST_SUITE(PrefsStoreContractTest, StoreKinds, StoreKindNames);

TYPED_TEST(PrefsStoreContractTest, ReadsTheDefaultUntilTheKeyIsWritten) {
  // The base class depends on the template parameter, so the member is found only through this->.
  PrefsStore& store = *this->mStore;
  EXPECT_FALSE(store.HasKey("coins"));
  EXPECT_EQ(store.GetInt("coins"), 0);
  EXPECT_EQ(store.GetInt("coins", 7), 7);

  store.SetInt("coins", 40);
  EXPECT_TRUE(store.HasKey("coins"));
  EXPECT_EQ(store.GetInt("coins", 7), 40);
  store.SetInt("coins", 41);
  EXPECT_EQ(store.GetInt("coins", 7), 41);

  // A stored zero is a value, not a missing key.
  store.SetInt("coins", 0);
  EXPECT_TRUE(store.HasKey("coins"));
  EXPECT_EQ(store.GetInt("coins", 7), 0);
}

TYPED_TEST(PrefsStoreContractTest, KeepsAnyKeyAndTheWholeIntRange) {
  PrefsStore& store = *this->mStore;
  // The keys differ as byte strings but would collide under a careless comparison. If "a\0b" were
  // cut at its NUL it would share a slot with "a" and read back 8 instead of 7; if case were
  // ignored, "a" would read back 9.
  const std::vector<std::pair<std::string, int>> entries = {
      {"", INT_MIN},
      {"level.3.stars", INT_MAX},
      {"it's", -1},
      {"x'); DROP TABLE prefs; --", 5},
      {"\xd0\xba\xd0\xbb\xd1\x8e\xd1\x87", 6},  // a non-ASCII key in UTF-8
      {std::string("a\0b", 3), 7},              // an embedded NUL must not cut the key short
      {"a", 8},
      {"A", 9},
  };
  // All entries are written before the first is read, so a key that overwrites another shows up as
  // a wrong value.
  for (const auto& [key, value] : entries) store.SetInt(key, value);
  // The default 12345 is not among the stored values, so a lost key cannot pass for a stored one.
  for (const auto& [key, value] : entries) EXPECT_EQ(store.GetInt(key, 12345), value) << "key " << key;
  // An empty view with no characters behind it is the same key as "".
  EXPECT_EQ(store.GetInt(std::string_view{}, 12345), INT_MIN);
  store.SetInt(std::string_view{}, 3);
  EXPECT_EQ(store.GetInt(""), 3);
}

TYPED_TEST(PrefsStoreContractTest, DeleteKeyRemovesOnlyThatKeyAndDeleteAllRemovesEvery) {
  PrefsStore& store = *this->mStore;
  store.SetInt("coins", 40);
  // Begins with "coins", so a delete that matched by prefix would take it too.
  store.SetInt("coins2", 2);
  store.SetInt("level", 3);
  store.DeleteKey("coins");
  // Deleting a key that does not exist is allowed and leaves the other keys as they are.
  store.DeleteKey("never.written");
  EXPECT_FALSE(store.HasKey("coins"));
  EXPECT_EQ(store.GetInt("coins", -1), -1);
  EXPECT_EQ(store.GetInt("coins2"), 2);
  EXPECT_EQ(store.GetInt("level"), 3);

  store.DeleteAll();
  EXPECT_FALSE(store.HasKey("coins2"));
  EXPECT_FALSE(store.HasKey("level"));
  // Emptying the store must leave it usable, with the same key free to be written again.
  store.SetInt("level", 4);
  EXPECT_EQ(store.GetInt("level"), 4);
}

TYPED_TEST(PrefsStoreContractTest, WriteObserverHearsEachCommittedWrite) {
  PrefsStore& store = *this->mStore;
  struct Heard {
    std::string key;
    int value;
    int storedWhenHeard;
  };
  std::vector<Heard> heard;
  store.SetWriteObserver([&](std::string_view rKey, int rValue) {
    // Reads the store from inside the callback, so a store must allow reads while it notifies. Had
    // the observer been told too early, storedWhenHeard would be -99 and not 40.
    heard.push_back({std::string(rKey), rValue, store.GetInt(rKey, -99)});
  });
  store.SetInt("coins", 40);
  store.SetInt("", 2);
  store.DeleteKey("coins");
  store.DeleteAll();
  // Four changes were made but only the two SetInt calls are heard: DeleteKey and DeleteAll do not
  // notify.
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0].key, "coins");
  EXPECT_EQ(heard[0].value, 40);
  EXPECT_EQ(heard[0].storedWhenHeard, 40);  // told after the value is in place, never before
  EXPECT_EQ(heard[1].key, "");
  EXPECT_EQ(heard[1].value, 2);

  // An empty function takes the observer off, so the write that follows adds nothing to the list.
  store.SetWriteObserver({});
  store.SetInt("coins", 1);
  EXPECT_EQ(heard.size(), 2u);
}

// ---- The SQLite file -------------------------------------------------------------------------

using PrefsSqliteStoreTest = PrefsFileTest;

TEST_F(PrefsSqliteStoreTest, ValuesSurviveClosingAndReopening) {
  {
    auto store = SqlitePrefsStore::Open(File());
    ASSERT_TRUE(store->IsSavingToFile());
    store->SetInt("coins", 40);
    store->SetInt("coins", 55);
    store->SetInt(std::string_view{}, -3);  // no characters behind it: must still be stored as ""
    store->SetInt("level", INT_MAX);
    store->SetInt("tutorial.done", 1);
    store->DeleteKey("tutorial.done");
  }
  {
    LogCapture log;
    auto store = SqlitePrefsStore::Open(File());
    EXPECT_EQ(log.Count(ELogLevel::Error), 0);
    EXPECT_TRUE(store->IsSavingToFile());
    EXPECT_EQ(store->GetInt("coins"), 55);
    EXPECT_EQ(store->GetInt("", 9), -3);
    EXPECT_EQ(store->GetInt("level"), INT_MAX);
    EXPECT_FALSE(store->HasKey("tutorial.done"));
    // The deletion has to reach the file as well; the third open below checks that the keys do not
    // come back.
    store->DeleteAll();
  }
  auto store = SqlitePrefsStore::Open(File());
  EXPECT_FALSE(store->HasKey("coins"));
  EXPECT_FALSE(store->HasKey(""));
  EXPECT_TRUE(Asides().empty());
}

TEST_F(PrefsSqliteStoreTest, CreatesTheFileAndItsMissingFolders) {
  // Two folder levels are missing, and one has a space in its name.
  const fs::path nested = mFolder.Path() / "data" / "player one" / "prefs.sqlite3";
  {
    LogCapture log;
    auto store = SqlitePrefsStore::Open(nested);
    EXPECT_EQ(log.Count(ELogLevel::Error), 0);
    ASSERT_TRUE(store->IsSavingToFile());
    store->SetInt("coins", 12);
  }
  EXPECT_TRUE(fs::is_regular_file(nested));
  // The temporary store lives to the end of the full expression, so it is still open while the
  // value is read and closed right after.
  EXPECT_EQ(SqlitePrefsStore::Open(nested)->GetInt("coins"), 12);
}

TEST_F(PrefsSqliteStoreTest, FolderThatCannotBeMadeLeavesTheSessionInMemory) {
  // A regular file where a folder is needed makes the creation fail for every user, including
  // root, whom folder permissions would not stop.
  const fs::path blocker = mFolder.Path() / "data";
  WriteBytes(blocker, "a file where the data folder should be");
  const fs::path file = blocker / "prefs.sqlite3";

  LogCapture log;
  auto store = SqlitePrefsStore::Open(file);
  EXPECT_FALSE(store->IsSavingToFile());
  ASSERT_EQ(log.Count(ELogLevel::Error), 1);
  EXPECT_THAT(log.Lines()[0].message, HasSubstr("'" + file.string() + "'"));
  EXPECT_THAT(log.Lines()[0].message, HasSubstr("could not create its folder"));
  store->SetInt("coins", 3);
  EXPECT_EQ(store->GetInt("coins"), 3);
  EXPECT_EQ(ReadBytes(blocker), "a file where the data folder should be");
}

// SQLite reads a zero-byte file as an empty database, and there is nothing in it to keep, so it is a
// new store, not damage: no error and nothing moved aside.
TEST_F(PrefsSqliteStoreTest, ZeroByteFileIsANewStore) {
  WriteBytes(File(), "");
  {
    LogCapture log;
    auto store = SqlitePrefsStore::Open(File());
    EXPECT_EQ(log.Count(ELogLevel::Error), 0);
    ASSERT_TRUE(store->IsSavingToFile());
    store->SetInt("coins", 3);
  }
  EXPECT_TRUE(Asides().empty());
  LogCapture log;
  EXPECT_EQ(SqlitePrefsStore::Open(File())->GetInt("coins"), 3);
  EXPECT_EQ(log.Count(ELogLevel::Error), 0);
}

// A second running copy of the game must neither take the file away from the first nor write into it.
TEST_F(PrefsSqliteStoreTest, FileHeldByAnotherStoreIsLeftAlone) {
  auto first = SqlitePrefsStore::Open(File());
  first->SetInt("coins", 5);

  LogCapture log;
  auto second = SqlitePrefsStore::Open(File());
  EXPECT_FALSE(second->IsSavingToFile());
  ASSERT_EQ(log.Count(ELogLevel::Error), 1);
  EXPECT_THAT(log.Lines()[0].message, HasSubstr(File().string()));
  EXPECT_THAT(log.Lines()[0].message, HasSubstr("locked"));
  EXPECT_TRUE(Asides().empty());

  second->SetInt("coins", 99);
  EXPECT_EQ(second->GetInt("coins"), 99);  // the session still sees its own writes
  // The first store must still be able to save after the second was refused. The final read gives
  // 6: the first store's last write arrived, and the second's 99 never left memory.
  first->SetInt("coins", 6);
  second.reset();
  first.reset();
  EXPECT_EQ(SqlitePrefsStore::Open(File())->GetInt("coins"), 6);
}

using testsupport::FileSizeLimit;

TEST_F(PrefsSqliteStoreTest, FailedWriteIsLoggedAndTheSessionKeepsTheValue) {
  auto store = SqlitePrefsStore::Open(File());
  store->SetInt("coins", 1);
  store->SetInt("hints", 5);
  {
    // Every commit appends to the write-ahead log, so capping files at its current size fails the next.
    const FileSizeLimit limit(fs::file_size(WithSuffix(File(), "-wal")));
    LogCapture log;
    store->SetInt("coins", 2);
    store->DeleteKey("hints");
    // The session's view moves on even though the disk refused: "coins" reads 2 and "hints" is
    // gone, while the file still holds 1 and 5.
    EXPECT_EQ(store->GetInt("coins"), 2);
    EXPECT_FALSE(store->HasKey("hints"));
    // One error for each failed operation, the write first and the delete second.
    ASSERT_EQ(log.Count(ELogLevel::Error), 2);
    EXPECT_THAT(log.Lines()[0].message, HasSubstr("could not save 'coins' = 2"));
    EXPECT_THAT(log.Lines()[0].message, HasSubstr(File().string()));
    EXPECT_THAT(log.Lines()[0].message, HasSubstr("disk I/O error"));
    EXPECT_THAT(log.Lines()[1].message, HasSubstr("could not delete 'hints'"));
  }
  // With room again, writes go through and the connection is still sound.
  store->SetInt("gems", 3);
  store.reset();
  LogCapture log;
  auto reopened = SqlitePrefsStore::Open(File());
  EXPECT_EQ(log.Count(ELogLevel::Error), 0);
  // The later successful write of "gems" does not carry the failed changes with it: "coins" stays
  // 1 on disk, although the session last saw 2.
  EXPECT_EQ(reopened->GetInt("coins"), 1);  // the disk kept what it last committed
  EXPECT_EQ(reopened->GetInt("hints"), 5);
  EXPECT_EQ(reopened->GetInt("gems"), 3);
}

TEST_F(PrefsSqliteStoreTest, FileRemovedDuringPlayIsReportedOnTheNextWrite) {
  auto store = SqlitePrefsStore::Open(File());
  store->SetInt("coins", 1);
  // Removing an open file on POSIX only drops its name; writes through the open descriptor still
  // succeed and vanish when it closes. SQLite would therefore report success, and the store has to
  // notice the missing file itself.
  fs::remove(File());
  fs::remove(WithSuffix(File(), "-wal"));

  LogCapture log;
  store->SetInt("coins", 9);
  EXPECT_EQ(store->GetInt("coins"), 9);
  ASSERT_EQ(log.Count(ELogLevel::Error), 1);
  EXPECT_THAT(log.Lines()[0].message, HasSubstr("'coins' = 9"));
  EXPECT_THAT(log.Lines()[0].message, HasSubstr(File().string()));
  EXPECT_THAT(log.Lines()[0].message, HasSubstr("removed"));
}

// The write observer (the trace's `prefs` event) hears a write only once it is on disk: a write that
// failed is an error in the log, and a write held in memory by a store that cannot save is neither.
struct ObservedWriteCase {
  // One way for a write to end. The test applies disturb between a first good write and the write
  // it observes.
  const char* label;
  // Makes the next write succeed or fail; rKeep holds whatever must outlive the write.
  std::function<void(SqlitePrefsStore& rStore, const fs::path& rFile, std::shared_ptr<void>& rKeep)> disturb;
  bool committed;
  const char* error;  // a part of the logged error; empty: none
};

const ObservedWriteCase kObservedWriteCases[] = {
    {"Committed", [](SqlitePrefsStore&, const fs::path&, std::shared_ptr<void>&) {}, true, ""},
    {"DiskFull",
     [](SqlitePrefsStore&, const fs::path& rFile, std::shared_ptr<void>& rKeep) {
       // The cap must still be in force after this function returns, so it is handed to the
       // caller. A shared_ptr to void can hold it without naming its type and still runs the right
       // destructor.
       rKeep = std::make_shared<FileSizeLimit>(fs::file_size(WithSuffix(rFile, "-wal")));
     },
     false, "could not save 'coins' = 2"},
    {"FileRemoved",
     [](SqlitePrefsStore&, const fs::path& rFile, std::shared_ptr<void>&) {
       fs::remove(rFile);
       fs::remove(WithSuffix(rFile, "-wal"));
     },
     false, "removed or replaced"},
};

// GoogleTest finds this by argument lookup and prints the label; otherwise it would show the
// struct as raw bytes.
void PrintTo(const ObservedWriteCase& rCase, std::ostream* rOut) { *rOut << rCase.label; }

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base beside the one from PrefsFileTest.
class PrefsObservedWrite : public PrefsFileTest, public testing::WithParamInterface<ObservedWriteCase> {};

TEST_P(PrefsObservedWrite, IsToldOnlyWhenCommitted) {
  auto store = SqlitePrefsStore::Open(File());
  // Made before the observer is set, so the list starts empty. It also puts a commit into the
  // "-wal" file, whose size the DiskFull case uses as its limit.
  store->SetInt("coins", 1);
  std::vector<std::pair<std::string, int>> told;
  store->SetWriteObserver([&told](std::string_view rKey, int rValue) { told.emplace_back(rKey, rValue); });
  std::shared_ptr<void> keep;
  GetParam().disturb(*store, File(), keep);
  LogCapture log;
  store->SetInt("coins", 2);
  // Ends the disturbance as soon as the observed write is done, so it covers that one call and not
  // the checks below.
  keep.reset();
  EXPECT_EQ(store->GetInt("coins"), 2);  // the session sees its write either way
  if (GetParam().committed) {
    EXPECT_EQ(told, (std::vector<std::pair<std::string, int>>{{"coins", 2}}));
    EXPECT_EQ(log.Count(ELogLevel::Error), 0);
  } else {
    EXPECT_TRUE(told.empty());
    ASSERT_EQ(log.Count(ELogLevel::Error), 1);
    EXPECT_THAT(log.Lines()[0].message, HasSubstr(GetParam().error));
  }
}

INSTANTIATE_TEST_SUITE_P(Prefs, PrefsObservedWrite, testing::ValuesIn(kObservedWriteCases),
                         [](const testing::TestParamInfo<ObservedWriteCase>& rInfo) { return rInfo.param.label; });

// A second copy of the game runs from memory; its writes are never told as saved, and its one message
// at the start is all it says.
TEST_F(PrefsSqliteStoreTest, WritesOfAStoreThatCannotSaveAreNotToldAsSaved) {
  auto first = SqlitePrefsStore::Open(File());
  // Started after the first store and before the second, so the count includes the second one's
  // message at opening. Five writes follow, and a message for each would make the count 6 instead
  // of 1.
  LogCapture log;
  auto second = SqlitePrefsStore::Open(File());
  ASSERT_FALSE(second->IsSavingToFile());
  int told = 0;
  second->SetWriteObserver([&told](std::string_view, int) { ++told; });
  for (int coins = 1; coins <= 5; ++coins) second->SetInt("coins", coins);
  EXPECT_EQ(second->GetInt("coins"), 5);
  EXPECT_EQ(told, 0);
  EXPECT_EQ(log.Count(ELogLevel::Error), 1);
}

// The child commits, says so through a pipe, and is killed the moment the parent hears it; nothing
// after SetInt (no close, no checkpoint) gets a chance to run.
TEST_F(PrefsSqliteStoreTest, WriteThatReturnedSurvivesSigkill) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeEnds[0]);
    auto store = SqlitePrefsStore::Open(File());
    for (int stitch = 1; stitch <= 20; ++stitch) store->SetInt("stitches", stitch);
    store->SetInt("level", 7);
    // The verdict goes to the parent because assertions in the child would not count there: 'x'
    // means the store was running from memory, and the test would then prove nothing about the
    // file.
    const char marker = store->IsSavingToFile() ? 'w' : 'x';
    // Leaves with _exit, so the child never returns into the test runner or runs the fixture's
    // destructor, which would delete the folder the parent is using.
    if (write(pipeEnds[1], &marker, 1) != 1) _exit(3);
    // Keeps the store open until the signal arrives; leaving the block would close it and give
    // SQLite the chance to fold the log into the file.
    for (;;) pause();
  }
  // With the parent's write end closed, a child that dies early ends the pipe and read returns 0
  // instead of blocking forever.
  close(pipeEnds[1]);
  char marker = 0;
  const ssize_t got = read(pipeEnds[0], &marker, 1);
  // The child is killed and reaped before the first assertion on the result, since a failing
  // ASSERT would return and leave it paused forever.
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  close(pipeEnds[0]);
  ASSERT_EQ(got, 1);
  ASSERT_EQ(marker, 'w');
  // Proves that the child was ended by a signal and did not leave through _exit.
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  // The values live only in the write-ahead log the child left; reopening must recover them from it.
  EXPECT_TRUE(fs::exists(WithSuffix(File(), "-wal")));

  LogCapture log;
  auto store = SqlitePrefsStore::Open(File());
  EXPECT_EQ(log.Count(ELogLevel::Error), 0);
  EXPECT_EQ(store->GetInt("stitches"), 20);
  EXPECT_EQ(store->GetInt("level"), 7);
}

// ---- Files that cannot be used ---------------------------------------------------------------

struct CorruptCase {
  // One kind of unusable file: how to make it at a given path, and a part of the reason that the
  // log must give for rejecting it.
  std::string name;
  std::function<void(const fs::path&)> make;
  std::string reason;  // part of the logged reason
};

// Overwrites bytes in place and keeps the file's length, so the range must lie within the file.
// The ASSERT ends only this helper; the test checks for a fatal failure after the file is made.
void PatchBytes(const fs::path& rFile, size_t rOffset, const std::string& rBytes) {
  std::string content = ReadBytes(rFile);
  ASSERT_LE(rOffset + rBytes.size(), content.size());
  content.replace(rOffset, rBytes.size(), rBytes);
  WriteBytes(rFile, content);
}

std::vector<CorruptCase> CorruptCases() {
  return {
      // What a power cut can leave on file systems that grow the file before writing its blocks.
      {"ZeroFilled", [](const fs::path& rFile) { WriteBytes(rFile, std::string(8192, '\0')); }, "not a database"},
      {"Truncated",
       [](const fs::path& rFile) {
         MakeFullStore(rFile);
         // Half the file plus 100 bytes keeps the database header, so the file is still recognised
         // as SQLite and fails as malformed, not as "not a database". The cut also falls inside a
         // page.
         fs::resize_file(rFile, fs::file_size(rFile) / 2 + 100);
       },
       "malformed"},
      {"BitFlippedPage",
       [](const fs::path& rFile) {
         MakeFullStore(rFile);
         // Page 2's b-tree header: flip bits in its cell count and first cell offset.
         std::string page = ReadBytes(rFile).substr(4096, 8);
         // Changes bytes 3 to 6 and leaves the first three alone, so the page type stays valid.
         // XOR with a non-zero mask alters each byte whatever it held.
         for (size_t i = 3; i < 7; ++i) page[i] = static_cast<char>(page[i] ^ 0x5a);
         PatchBytes(rFile, 4096, page);
       },
       "failed its integrity check"},
      {"GarbageBytes",
       [](const fs::path& rFile) {
         // The fixed seed gives the same bytes on every run, so a failure can be repeated.
         std::mt19937 random(7);
         std::string bytes(10000, '\0');
         for (char& byte : bytes) byte = static_cast<char>(random() & 0xff);
         WriteBytes(rFile, bytes);
       },
       "not a database"},
      {"TextFile", [](const fs::path& rFile) { WriteBytes(rFile, "coins=40\nlevel=3\n"); }, "not a database"},
      {"NewerFormat",
       [](const fs::path& rFile) {
         MakeFullStore(rFile);
         // The length is given because the literal starts with NULs and would otherwise make an
         // empty string. The four bytes read as version 2.
         PatchBytes(rFile, 60, std::string("\0\0\0\2", 4));  // user_version, big-endian
       },
       "newer format (version 2"},
      {"OtherProgramsDatabase",
       [](const fs::path& rFile) {
         // The script sets no user_version, so it keeps SQLite's default of 0, which the expected
         // reason names.
         MakeDatabase(rFile, "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1);");
       },
       "not a preferences file (format version 0)"},
      {"NoPrefsTable",
       [](const fs::path& rFile) { MakeDatabase(rFile, "PRAGMA user_version=1; CREATE TABLE settings(key TEXT);"); },
       "has no table 'prefs'"},
      {"WrongColumnType",
       [](const fs::path& rFile) {
         // The version is set to 1 so that the file gets past the format check and is rejected for
         // its column type.
         MakeDatabase(rFile, "PRAGMA user_version=1; CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT NOT NULL);");
       },
       "column 2 is 'value' 'TEXT'"},
      {"ExtraColumn",
       [](const fs::path& rFile) {
         MakeDatabase(rFile,
                      "PRAGMA user_version=1; CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL, x);");
       },
       "extra column 'x'"},
      {"UnexpectedTrigger",
       [](const fs::path& rFile) {
         // The table itself is right, but this trigger would empty it after every insert, so a
         // store that checked only the columns would lose each value it saved.
         MakeDatabase(rFile, std::string("PRAGMA user_version=1;") + kOurTable +
                                 "CREATE TRIGGER t AFTER INSERT ON prefs BEGIN DELETE FROM prefs; END;");
       },
       "unexpected trigger 't'"},
      {"TextValue",
       [](const fs::path& rFile) {
         // SQLite keeps text that is not a number as text even in an INTEGER column, so the insert
         // succeeds. The valid "level" row shows that a single bad row is enough to reject the
         // file.
         MakeDatabase(rFile, std::string("PRAGMA user_version=1;") + kOurTable +
                                 "INSERT INTO prefs VALUES('level', 2), ('coins', 'lots');");
       },
       "key 'coins' holds 'lots', which is not a whole number"},
      {"ValuePast32Bits",
       [](const fs::path& rFile) {
         // 4294967296 is 2 to the power 32; cut down to 32 bits it would quietly read as 0.
         MakeDatabase(rFile, std::string("PRAGMA user_version=1;") + kOurTable +
                                 "INSERT INTO prefs VALUES('coins', 4294967296);");
       },
       "key 'coins' holds 4294967296, outside the 32-bit range"},
      {"NullKey",
       [](const fs::path& rFile) {
         // SQLite allows NULL in a primary key that is not an INTEGER one, so the table definition
         // does not stop this row.
         MakeDatabase(rFile,
                      std::string("PRAGMA user_version=1;") + kOurTable + "INSERT INTO prefs VALUES(NULL, 1);");
       },
       "key that is not text"},
  };
}

void PrintTo(const CorruptCase& rCase, std::ostream* rOut) { *rOut << rCase.name; }

class CorruptPrefsFileTest : public PrefsFileTest, public testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptPrefsFileTest, IsMovedAsideIntactLoggedAndReplacedByAWorkingStore) {
  GetParam().make(File());
  // A failed ASSERT inside a maker returns only from that helper, so the test has to stop here
  // itself or it would go on with a half-made file.
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  const std::string original = ReadBytes(File());
  // With no log or journal beside it, the main file is the whole database, and comparing its bytes
  // is enough to show that it was kept intact.
  ASSERT_FALSE(fs::exists(WithSuffix(File(), "-wal")));
  ASSERT_FALSE(fs::exists(WithSuffix(File(), "-journal")));

  LogCapture log;
  auto store = SqlitePrefsStore::Open(File());

  const std::vector<fs::path> asides = Asides();
  ASSERT_EQ(asides.size(), 1u);
  // The pattern must match the whole name, so a numbered suffix such as "-2" would fail: in a
  // fresh folder the plain stamped name is free.
  EXPECT_THAT(asides[0].filename().string(), testing::MatchesRegex(R"(prefs\.sqlite3\.corrupt-[0-9]{8}-[0-9]{6})"));
  EXPECT_EQ(ReadBytes(asides[0]), original);

  ASSERT_EQ(log.Count(ELogLevel::Error), 1);
  const std::string& line = log.Lines()[0].message;
  EXPECT_THAT(line, HasSubstr("'" + File().string() + "' is unreadable"));
  EXPECT_THAT(line, HasSubstr(GetParam().reason));
  // SQLite's integrity check can report several lines; the message must still fit on one line of
  // the log.
  EXPECT_THAT(line, Not(HasSubstr("\n")));
  EXPECT_THAT(line, HasSubstr("'" + asides[0].string() + "'"));

  ASSERT_TRUE(store->IsSavingToFile());
  EXPECT_FALSE(store->HasKey("coins"));
  store->SetInt("coins", 12);
  store.reset();
  LogCapture reopenLog;
  EXPECT_EQ(SqlitePrefsStore::Open(File())->GetInt("coins"), 12);
  EXPECT_EQ(reopenLog.Count(ELogLevel::Error), 0);
  // Still one file aside: the replacement was accepted as valid when it was reopened.
  EXPECT_EQ(Asides().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Prefs, CorruptPrefsFileTest, testing::ValuesIn(CorruptCases()),
                         [](const testing::TestParamInfo<CorruptCase>& rInfo) { return rInfo.param.name; });

// A journal or write-ahead log left beside a damaged file belongs to it: it must go along, or the new
// store at the same path would replay it.
TEST_F(PrefsSqliteStoreTest, JournalFilesTravelWithTheFileMovedAside) {
  WriteBytes(File(), "not a database at all");
  WriteBytes(WithSuffix(File(), "-wal"), "old log");
  WriteBytes(WithSuffix(File(), "-journal"), "old journal");

  auto store = SqlitePrefsStore::Open(File());
  const std::vector<fs::path> asides = Asides();
  ASSERT_EQ(asides.size(), 1u);
  EXPECT_EQ(ReadBytes(asides[0]), "not a database at all");
  EXPECT_EQ(ReadBytes(WithSuffix(asides[0], "-wal")), "old log");
  EXPECT_EQ(ReadBytes(WithSuffix(asides[0], "-journal")), "old journal");
  // Only the journal is checked for absence, because the new store uses a write-ahead log and may
  // already have its own "-wal" file at this path.
  EXPECT_FALSE(fs::exists(WithSuffix(File(), "-journal")));
  ASSERT_TRUE(store->IsSavingToFile());
  store->SetInt("coins", 4);
  store.reset();
  EXPECT_EQ(SqlitePrefsStore::Open(File())->GetInt("coins"), 4);
}

// SQLite would delete a log it finds beside a missing or empty database, and with it whatever writes
// the log still held.
TEST_F(PrefsSqliteStoreTest, LogLeftWithoutItsDatabaseIsKept) {
  for (const bool mainFileEmpty : {true, false}) {
    SCOPED_TRACE(mainFileEmpty ? "empty main file" : "missing main file");
    // Each round gets its own folder, so files moved aside in the first cannot be counted in the
    // second.
    TempFolder folder;
    const fs::path file = folder.Path() / "prefs.sqlite3";
    if (mainFileEmpty) WriteBytes(file, "");
    WriteBytes(WithSuffix(file, "-wal"), "frames of the last session");

    LogCapture log;
    auto store = SqlitePrefsStore::Open(file);
    ASSERT_EQ(log.Count(ELogLevel::Error), 1);
    EXPECT_THAT(log.Lines()[0].message, HasSubstr("'" + WithSuffix(file, "-wal").string() + "' lies beside it"));
    const std::vector<fs::path> asides = AsideFiles(folder.Path(), "prefs.sqlite3");
    // When the main file is missing, only the log can be moved. AsideFiles leaves companions out,
    // so the count is 0 and the loop below looks for the log itself.
    EXPECT_EQ(asides.size(), mainFileEmpty ? 1u : 0u);
    bool logKept = false;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.Path())) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("prefs.sqlite3.corrupt-") && name.ends_with("-wal")) {
        logKept = ReadBytes(entry.path()) == "frames of the last session";
      }
    }
    EXPECT_TRUE(logKept);
    EXPECT_TRUE(store->IsSavingToFile());
  }
}

TEST_F(PrefsSqliteStoreTest, FolderInTheFilesPlaceIsMovedAside) {
  fs::create_directory(File());
  WriteBytes(File() / "keep.txt", "player notes");

  LogCapture log;
  auto store = SqlitePrefsStore::Open(File());
  const std::vector<fs::path> asides = Asides();
  ASSERT_EQ(asides.size(), 1u);
  // The folder is moved with its contents, so the file in it is found under the new name.
  EXPECT_EQ(ReadBytes(asides[0] / "keep.txt"), "player notes");
  ASSERT_EQ(log.Count(ELogLevel::Error), 1);
  EXPECT_THAT(log.Lines()[0].message, HasSubstr("not a regular file"));
  EXPECT_TRUE(store->IsSavingToFile());
  EXPECT_TRUE(fs::is_regular_file(File()));
}

using PrefsAsideNameTest = PrefsFileTest;

TEST_F(PrefsAsideNameTest, NeverReusesATakenName) {
  const std::string stamp = "20261222-231500";
  const fs::path first = WithSuffix(File(), ".corrupt-" + stamp);
  EXPECT_EQ(eng::prefs::PickAsideName(File(), stamp), first);

  // Picking a name does not reserve it; the name counts as taken only once a file exists there, so
  // the test creates one before asking again.
  WriteBytes(first, "earlier damage");
  EXPECT_EQ(eng::prefs::PickAsideName(File(), stamp), WithSuffix(first, "-2"));

  // A name whose companion is taken is taken too, or the companion would be overwritten.
  WriteBytes(WithSuffix(first, "-2-wal"), "log of an earlier damaged file");
  // Nothing exists at "-2" itself, only at "-2-wal", yet the search has to go on to "-3".
  EXPECT_EQ(eng::prefs::PickAsideName(File(), stamp), WithSuffix(first, "-3"));
}

TEST(PrefsAsideStampTest, IsTheLocalDateAndTime) {
  std::tm local{};
  // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 stand for December 2026.
  local.tm_year = 2026 - 1900;
  local.tm_mon = 11;
  local.tm_mday = 22;
  local.tm_hour = 23;
  local.tm_min = 15;
  local.tm_sec = 0;
  // A negative value lets mktime work out whether daylight saving applies. The time is built as
  // local time and printed as local time, so the expected text does not depend on one time zone.
  local.tm_isdst = -1;
  const auto when = std::chrono::system_clock::from_time_t(std::mktime(&local));
  EXPECT_EQ(eng::prefs::AsideStamp(when), "20261222-231500");
}

}  // namespace
