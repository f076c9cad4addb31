// The first start of the preferences store: however it is interrupted (a kill at any write, a power
// cut), whatever an older build's interrupted start left, and however many copies of the game start
// on a fresh folder at once, no later start calls the file damaged or moves a live file aside.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/prefs/prefs_store.h"
#include "kill_vfs.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using eng::ELogLevel;
using eng::LogCapture;
using eng::SqlitePrefsStore;
using testing::HasSubstr;

void WriteBytes(const fs::path& rFile, const std::string& rBytes) {
  std::ofstream out(rFile, std::ios::binary | std::ios::trunc);
  out.write(rBytes.data(), static_cast<std::streamsize>(rBytes.size()));
}

std::vector<std::string> Names(const fs::path& rFolder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(rFolder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

bool AnyMovedAside(const fs::path& rFolder) {
  const std::vector<std::string> names = Names(rFolder);
  return std::any_of(names.begin(), names.end(), [](const std::string& rName) { return rName.find(".corrupt-") != std::string::npos; });
}

// A start after whatever the folder holds: no error, nothing moved aside, saving to the file, and a
// write that the next start reads back. Temporaries of an interrupted start are gone afterwards.
void ExpectCleanStart(const fs::path& rFile, const std::string& rContext) {
  SCOPED_TRACE(rContext);
  {
    LogCapture log;
    auto store = SqlitePrefsStore::Open(rFile);
    EXPECT_EQ(log.Count(ELogLevel::Error), 0) << (log.Lines().empty() ? "" : log.Lines()[0].message);
    EXPECT_TRUE(store->IsSavingToFile());
    store->SetInt("after", 1);
  }
  EXPECT_FALSE(AnyMovedAside(rFile.parent_path()));
  LogCapture log;
  auto store = SqlitePrefsStore::Open(rFile);
  EXPECT_EQ(log.Count(ELogLevel::Error), 0);
  EXPECT_EQ(store->GetInt("after"), 1);
  for (const std::string& name : Names(rFile.parent_path())) {
    EXPECT_EQ(name.find(".new-"), std::string::npos) << "left behind: " << name;
  }
}

// The child opens a store on a fresh folder and saves one value; the file layer ends it before its
// Nth write, sync, truncate or delete. Every N is tried, up to the first child that gets through.
TEST(PrefsFirstStart, AKillAtAnyWriteLeavesNothingALaterStartCallsDamaged) {
  eng::Log::SetConsoleEnabled(false);
  int killedAt = 0;
  for (int step = 0;; ++step) {
    ASSERT_LT(step, 500) << "the first start never got through";
    testsupport::TempFolder folder("prefs-kill");
    const fs::path file = folder / "prefs.sqlite3";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      eng::Log::SetConsoleEnabled(false);
      killvfs::Install(step);
      auto store = SqlitePrefsStore::Open(file);
      store->SetInt("coins", 7);
      _exit(store->IsSavingToFile() ? 42 : 43);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    const bool finished = WEXITSTATUS(status) != 0;
    if (finished) {
      ASSERT_EQ(WEXITSTATUS(status), 42);
    }

    {
      LogCapture log;
      auto store = SqlitePrefsStore::Open(file);
      EXPECT_EQ(log.Count(ELogLevel::Error), 0) << "killed before step " << step << ": " << log.Lines()[0].message;
      EXPECT_TRUE(store->IsSavingToFile()) << step;
      const int coins = store->GetInt("coins", -1);
      EXPECT_TRUE(coins == 7 || coins == -1) << step;  // the whole write or none of it
      if (finished) {
        EXPECT_EQ(coins, 7);
      }
    }
    ExpectCleanStart(file, "after a kill before step " + std::to_string(step));
    if (finished) break;
    ++killedAt;
  }
  // The sweep went through the creation of the file, not only through the one write after it.
  EXPECT_GT(killedAt, 10);
}

// Files that a start interrupted by a kill can leave: by this build (a temporary beside no file) and by
// older builds, which created the file in place (a zero-byte file and the rollback journal of its
// first page; SQLite writes the journal's header, syncs it, then adds the magic that makes it count).
struct LeftoverCase {
  const char* label;
  void (*make)(const fs::path& rFile);
};

std::string JournalHeader(bool rMagic) {
  std::string header(512, '\0');
  const unsigned char magic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
  if (rMagic) std::copy(magic, magic + 8, header.begin());
  const unsigned char rest[] = {0xdc, 0xec, 0x27, 0xff, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0x10, 0};  // nonce, 0 pages, sizes
  std::copy(rest, rest + sizeof rest, header.begin() + 12);
  return header;
}

const LeftoverCase kLeftovers[] = {
    {"EmptyFileAndUnfinishedJournal",
     [](const fs::path& rFile) {
       WriteBytes(rFile, "");
       WriteBytes(rFile.string() + "-journal", JournalHeader(false));
     }},
    {"EmptyFileAndJournalOfAnEmptyDatabase",
     [](const fs::path& rFile) {
       WriteBytes(rFile, "");
       WriteBytes(rFile.string() + "-journal", JournalHeader(true));
     }},
    {"EmptyFileAndEmptyJournal",
     [](const fs::path& rFile) {
       WriteBytes(rFile, "");
       WriteBytes(rFile.string() + "-journal", "");
     }},
    {"TemporaryWithItsJournal",
     [](const fs::path& rFile) {
       WriteBytes(rFile.string() + ".new-99999", "");
       WriteBytes(rFile.string() + ".new-99999-journal", JournalHeader(true));
     }},
    {"CompleteTemporaryNotYetRenamed",
     [](const fs::path& rFile) {
       auto store = SqlitePrefsStore::Open(rFile);
       store.reset();
       fs::rename(rFile, rFile.string() + ".new-99999");
     }},
};

void PrintTo(const LeftoverCase& rCase, std::ostream* rOut) { *rOut << rCase.label; }

class PrefsLeftover : public ::testing::TestWithParam<LeftoverCase> {};

TEST_P(PrefsLeftover, IsANewStoreNotADamagedOne) {
  eng::Log::SetConsoleEnabled(false);
  testsupport::TempFolder folder("prefs-leftover");
  const fs::path file = folder / "prefs.sqlite3";
  GetParam().make(file);
  ExpectCleanStart(file, GetParam().label);
  EXPECT_FALSE(fs::exists(file.string() + "-journal"));
}

INSTANTIATE_TEST_SUITE_P(Cases, PrefsLeftover, ::testing::ValuesIn(kLeftovers),
                         [](const auto& rInfo) { return std::string(rInfo.param.label); });

// The journal of a database that had pages is not a leftover of a first start: beside an empty file it
// means the file lost what the journal would restore, so both go aside for the player, as before.
TEST(PrefsFirstStart, AJournalOfAFileThatHadPagesIsStillKept) {
  eng::Log::SetConsoleEnabled(false);
  testsupport::TempFolder folder("prefs-leftover");
  const fs::path file = folder / "prefs.sqlite3";
  WriteBytes(file, "");
  std::string journal = JournalHeader(true);
  journal[19] = 3;  // the database had three pages
  WriteBytes(file.string() + "-journal", journal);
  LogCapture log;
  auto store = SqlitePrefsStore::Open(file);
  ASSERT_EQ(log.Count(ELogLevel::Error), 1);
  EXPECT_THAT(log.Lines()[0].message, HasSubstr("'" + file.string() + "-journal' lies beside it"));
  EXPECT_TRUE(AnyMovedAside(folder.Path()));
  EXPECT_TRUE(store->IsSavingToFile());
}

// Copies of the game started together on a fresh folder: exactly one saves to the file, the others
// run from memory (saying so), and none moves another's live file aside. Each child keeps its store
// open until all have opened, as running games do.
TEST(PrefsFirstStart, CopiesStartedTogetherOnAFreshFolderLeaveOneSavingAndTheFileAlone) {
  eng::Log::SetConsoleEnabled(false);
  constexpr int kCopies = 4;
  for (int round = 0; round < 15; ++round) {
    testsupport::TempFolder folder("prefs-race");
    const fs::path file = folder / "data" / "prefs.sqlite3";
    // go: one byte each to start at once; hold: never written, its end tells the copies to quit.
    int go[2];
    int hold[2];
    int report[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(hold), 0);
    ASSERT_EQ(pipe(report), 0);
    std::array<pid_t, kCopies> children{};
    for (int copy = 0; copy < kCopies; ++copy) {
      children[static_cast<size_t>(copy)] = fork();
      ASSERT_GE(children[static_cast<size_t>(copy)], 0);
      if (children[static_cast<size_t>(copy)] == 0) {
        close(go[1]);
        close(hold[1]);
        close(report[0]);
        eng::Log::SetConsoleEnabled(false);
        char start = 0;
        if (read(go[0], &start, 1) != 1) _exit(3);
        LogCapture log;
        auto store = SqlitePrefsStore::Open(file);
        store->SetInt("copy" + std::to_string(copy), 1);
        const char verdict = store->IsSavingToFile() ? 'S' : (log.Count(ELogLevel::Error) == 1 ? 'M' : '?');
        if (write(report[1], &verdict, 1) != 1) _exit(3);
        // Stays open until the parent lets go of `hold`, when every copy has reported.
        while (read(hold[0], &start, 1) > 0) {
        }
        _exit(0);
      }
    }
    close(go[0]);
    close(hold[0]);
    close(report[1]);
    const std::string all(kCopies, 'g');
    ASSERT_EQ(write(go[1], all.data(), all.size()), static_cast<ssize_t>(all.size()));
    std::string verdicts;
    char verdict = 0;
    while (static_cast<int>(verdicts.size()) < kCopies && read(report[0], &verdict, 1) == 1) verdicts += verdict;
    close(go[1]);
    close(hold[1]);
    close(report[0]);
    for (const pid_t child : children) {
      int status = 0;
      waitpid(child, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    SCOPED_TRACE("round " + std::to_string(round) + ", verdicts " + verdicts);
    EXPECT_EQ(std::count(verdicts.begin(), verdicts.end(), 'S'), 1);
    EXPECT_EQ(std::count(verdicts.begin(), verdicts.end(), 'M'), kCopies - 1);
    EXPECT_FALSE(AnyMovedAside(file.parent_path()));
    LogCapture log;
    auto store = SqlitePrefsStore::Open(file);
    EXPECT_EQ(log.Count(ELogLevel::Error), 0);
    int saved = 0;
    for (int copy = 0; copy < kCopies; ++copy) saved += store->GetInt("copy" + std::to_string(copy));
    EXPECT_EQ(saved, 1);  // the copy that saved left its value, and only it wrote to the file
  }
}

}  // namespace
