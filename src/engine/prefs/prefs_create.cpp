#include "engine/prefs/prefs_create.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/prefs/prefs_internal.h"
#include "engine/prefs/prefs_move_aside.h"

namespace eng::prefs {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTemporaryInfix = ".new-";

fs::path WithSuffix(const fs::path& rPath, std::string_view rSuffix) {
  fs::path result = rPath;
  result += std::string(rSuffix);
  return result;
}

void RemoveWithCompanions(const fs::path& rFile) {
  std::error_code ignored;
  fs::remove(rFile, ignored);
  for (const std::string_view suffix : kCompanionSuffixes) fs::remove(WithSuffix(rFile, suffix), ignored);
}

std::string SystemText(int rError) { return std::generic_category().message(rError); }

// Syncs the folder so a rename into it survives a power cut, not only a kill.
void SyncFolder(const fs::path& rFolder) {
  const int fd = open(rFolder.empty() ? "." : rFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Renames without ever replacing what is at rTo (a file another program made meanwhile is kept).
// False with errno set; EEXIST when rTo is taken. Called with the folder lock held (FolderLock).
bool RenameNoReplace(const fs::path& rFrom, const fs::path& rTo) {
#ifdef RENAME_NOREPLACE
  if (renameat2(AT_FDCWD, rFrom.c_str(), AT_FDCWD, rTo.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  // A file system without the flag (or a C library without renameat2): a hard link is made only when
  // the name is free.
  if (link(rFrom.c_str(), rTo.c_str()) == 0) {
    unlink(rFrom.c_str());
    return true;
  }
  if (errno != EMLINK && errno != ENOSYS && errno != EOPNOTSUPP && errno != EPERM) return false;
  // Nor hard links (the browser's in-memory files): look, then rename. The two steps are one only
  // because every copy of the game that creates a store holds the folder lock meanwhile (the browser
  // build also lets one page at a time keep the save folder).
  std::error_code error;
  if (fs::exists(fs::symlink_status(rTo, error))) {
    errno = EEXIST;
    return false;
  }
  return std::rename(rFrom.c_str(), rTo.c_str()) == 0;
}

// The rollback journal's header: 8 bytes of magic, the page count, a nonce, then at byte 16 the
// number of pages the database had when the transaction began (big-endian).
constexpr unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};

bool JournalHoldsNothing(const fs::path& rJournal) {
  std::ifstream in(rJournal, std::ios::binary);
  if (!in) return false;
  unsigned char header[28] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  const std::streamsize got = in.gcount();
  bool magic = got >= 8;
  for (size_t i = 0; magic && i < 8; ++i) magic = header[i] == kJournalMagic[i];
  // Without the magic SQLite never plays the journal back: it was not yet finished, and holds nothing.
  if (!magic) return true;
  if (got < 20) return false;
  const uint32_t pagesBefore = (uint32_t{header[16]} << 24) | (uint32_t{header[17]} << 16) |
                               (uint32_t{header[18]} << 8) | uint32_t{header[19]};
  return pagesBefore == 0;
}

}  // namespace

FolderLock::FolderLock(const fs::path& rFolder, std::chrono::milliseconds rPatience) {
  mFd = open(rFolder.empty() ? "." : rFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (mFd < 0) return;
  const auto giveUp = std::chrono::steady_clock::now() + rPatience;
  while (true) {
    if (flock(mFd, LOCK_EX | LOCK_NB) == 0) {
      mHeld = true;
      return;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) return;  // a file system without locks
    if (std::chrono::steady_clock::now() >= giveUp) {
      mTimedOut = true;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

FolderLock::~FolderLock() {
  if (mFd >= 0) close(mFd);  // closing the folder releases the lock
}

std::string CreateComplete(const fs::path& rFile, bool rReplaceLeftover) {
  const fs::path temporary = WithSuffix(rFile, std::string(kTemporaryInfix) + std::to_string(getpid()));
  RemoveWithCompanions(temporary);
  sqlite3* db = nullptr;
  const int opened =
      sqlite3_open_v2(temporary.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXRESCODE, nullptr);
  std::string failure;
  if (opened != SQLITE_OK) {
    failure = DescribeError(db, opened);
  } else {
    // A plain rollback journal here: the temporary must be one file when it is renamed.
    const std::string create =
        "PRAGMA synchronous=FULL; PRAGMA journal_mode=DELETE; BEGIN IMMEDIATE; "
        "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL); PRAGMA user_version=" +
        std::to_string(kFormatVersion) + "; COMMIT";
    const int code = sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) failure = DescribeError(db, code);
  }
  if (sqlite3_close(db) != SQLITE_OK && failure.empty()) failure = "it could not be closed";
  if (!failure.empty()) {
    RemoveWithCompanions(temporary);
    return "a new file could not be made: " + failure;
  }
  const bool renamed = rReplaceLeftover ? rename(temporary.c_str(), rFile.c_str()) == 0 : RenameNoReplace(temporary, rFile);
  const int renameError = errno;
  if (!renamed) {
    RemoveWithCompanions(temporary);
    // Another program put a file there meanwhile: that file is opened and checked like any other.
    if (renameError == EEXIST) return "";
    return "a new file could not be put in place: " + SystemText(renameError);
  }
  SyncFolder(rFile.parent_path());
  return "";
}

void RemoveStaleTemporaries(const fs::path& rFile) {
  const std::string prefix = rFile.filename().string() + std::string(kTemporaryInfix);
  std::error_code error;
  const fs::path folder = rFile.has_parent_path() ? rFile.parent_path() : fs::path(".");
  std::vector<fs::path> stale;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    if (entry->path().filename().string().starts_with(prefix)) stale.push_back(entry->path());
  }
  for (const fs::path& path : stale) fs::remove(path, error);
}

bool IsLeftoverOfAnInterruptedStart(const fs::path& rFile) {
  std::error_code error;
  if (!fs::is_regular_file(fs::symlink_status(rFile, error))) return false;
  if (fs::file_size(rFile, error) != 0 || error) return false;
  const fs::path journal = WithSuffix(rFile, "-journal");
  if (!fs::is_regular_file(fs::symlink_status(journal, error))) return false;
  for (const char* other : {"-wal", "-shm"}) {
    if (fs::exists(fs::symlink_status(WithSuffix(rFile, other), error))) return false;
  }
  return JournalHoldsNothing(journal);
}

}  // namespace eng::prefs
