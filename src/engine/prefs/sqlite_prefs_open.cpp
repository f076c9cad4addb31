// SqlitePrefsStore::Open: from a path to a store that is safe to write, whatever lies at the path.
#include <sqlite3.h>

#include <chrono>
#include <string>
#include <system_error>
#include <utility>

#include "engine/log.h"
#include "engine/prefs/prefs_create.h"
#include "engine/prefs/prefs_file_check.h"
#include "engine/prefs/prefs_internal.h"
#include "engine/prefs/prefs_move_aside.h"
#include "engine/prefs/prefs_read_only.h"
#include "engine/prefs/prefs_store.h"

namespace eng {
namespace {

namespace fs = std::filesystem;
using prefs::EFileVerdict;

struct ConnectionCloser {
  void operator()(sqlite3* rDb) const { sqlite3_close(rDb); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

struct Attempt {
  Connection db;
  prefs::FileCheck check;
  PrefsValues values;
};

Attempt Refused(EFileVerdict rVerdict, std::string rReason) {
  Attempt attempt;
  attempt.check = {rVerdict, std::move(rReason)};
  return attempt;
}

// How long a start waits for another copy of the game that is opening the same store (that takes
// milliseconds; a copy stuck for longer is not waited for).
constexpr std::chrono::milliseconds kFolderLockPatience{5000};

// SQLite deletes a journal or write-ahead log that it finds beside a missing or zero-byte database.
// Our writer never leaves one there (a new file is complete before it gets its name; the rollback
// journal an interrupted start of an older build left is dealt with before this), so such a log came
// from damage or a hand-deleted file, and it may hold the player's last writes: keep it.
std::string OrphanedLog(const fs::path& rFile) {
  std::error_code error;
  const auto size = fs::file_size(rFile, error);
  if (!error && size > 0) return {};
  const std::string state = error ? "it is missing" : "it is empty";
  for (const char* suffix : {"-wal", "-journal"}) {
    const fs::path log = rFile.string() + suffix;
    if (fs::exists(fs::symlink_status(log, error))) return state + " but '" + log.string() + "' lies beside it";
  }
  return {};
}

// Opens rFile and checks it without writing a byte to it.
Attempt OpenAndCheck(const fs::path& rFile) {
  std::error_code error;
  const fs::file_status status = fs::status(rFile, error);
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    return Refused(EFileVerdict::Unreadable, "it is not a regular file");
  }
  if (std::string orphan = OrphanedLog(rFile); !orphan.empty()) {
    return Refused(EFileVerdict::Unreadable, std::move(orphan));
  }

  Attempt attempt;
  sqlite3* raw = nullptr;
  // Never created here: a new file is made complete under another name first (prefs_create.h).
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE;
  const int opened = sqlite3_open_v2(rFile.string().c_str(), &raw, flags, nullptr);
  attempt.db.reset(raw);  // a failed open still hands back a handle that must be closed
  if (opened != SQLITE_OK) {
    attempt.check = {EFileVerdict::Unavailable, prefs::DescribeError(raw, opened)};
    return attempt;
  }
  // The system gave us the file for reading only; the locks and the log would fail later with "Bad
  // file descriptor", which says nothing to a player.
  if (sqlite3_db_readonly(raw, "main") == 1) {
    const std::string why = prefs::WhyNotWritable(rFile);
    attempt.check = {EFileVerdict::Unavailable, why.empty() ? "the system opened it for reading only" : why};
    return attempt;
  }
  // Until the file is accepted, closing must not fold a write-ahead log into it: a rejected file is
  // moved aside exactly as it was found.
  sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  // The file is data anyone can edit, not code: nothing in its schema may run functions.
  sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  // Held from the first read to the close, so a second copy of the game cannot write in between ours;
  // it is refused at its first read instead and runs from memory.
  const int locked = sqlite3_exec(raw, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
  if (locked != SQLITE_OK) {
    attempt.check = {EFileVerdict::Unavailable, prefs::DescribeError(raw, locked)};
    return attempt;
  }
  attempt.check = prefs::CheckPrefsFile(raw, attempt.values);
  return attempt;
}

// Gives rFile its first contents when it has none (missing, or the zero-byte leftover of a start that
// was killed), complete or not at all. Empty, or why not.
std::string StartNewFileIfNone(const fs::path& rFile) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(rFile, error);
  if (status.type() == fs::file_type::not_found) {
    // A log without its database is kept for the player (see OrphanedLog); nothing is made over it.
    for (const char* suffix : {"-wal", "-journal"}) {
      if (fs::exists(fs::symlink_status(rFile.string() + suffix, error))) return {};
    }
    return prefs::CreateComplete(rFile, false);
  }
  if (!fs::is_regular_file(status) || fs::file_size(rFile, error) != 0 || error) return {};
  // Nothing in it: a new store takes its place, unless a log beside it may hold the player's writes.
  const bool leftover = prefs::IsLeftoverOfAnInterruptedStart(rFile);
  if (!leftover && !OrphanedLog(rFile).empty()) return {};
  if (leftover) {
    Log::Info("prefs: '" + rFile.string() + "' was left empty by a start that was interrupted; starting a new store");
    fs::remove(rFile.string() + "-journal", error);
  }
  return prefs::CreateComplete(rFile, true);
}

// Moves the unreadable file aside and opens a new one in its place.
Attempt StartOver(const fs::path& rFile, const std::string& rWhy) {
  const prefs::MoveAsideResult moved = prefs::MoveAside(rFile, prefs::AsideStamp(std::chrono::system_clock::now()));
  if (!moved.error.empty()) return Refused(EFileVerdict::Unavailable, "it is unreadable: " + rWhy + "; " + moved.error);
  Log::Error("prefs: '" + rFile.string() + "' is unreadable (" + rWhy + "); moved it to '" + moved.aside.string() +
             "' and started a new store");
  if (std::string failure = prefs::CreateComplete(rFile, false); !failure.empty()) {
    return Refused(EFileVerdict::Unavailable, failure);
  }
  Attempt attempt = OpenAndCheck(rFile);
  if (attempt.check.verdict != EFileVerdict::Blank && attempt.check.verdict != EFileVerdict::Ready) {
    return Refused(EFileVerdict::Unavailable, "a new file could not be started: " + attempt.check.reason);
  }
  return attempt;
}

// Write-ahead log: a commit is one append and one fsync of the log, and a kill at any moment leaves
// either the whole commit or none of it. synchronous=FULL makes that fsync happen on every commit.
// Switching a blank file to the log writes its first page, so the file is never empty again.
int PrepareForWriting(sqlite3* rDb, bool rBlank) {
  int code = sqlite3_exec(rDb, "PRAGMA synchronous=FULL; PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) return code;
  if (rBlank) {
    const std::string create =
        "BEGIN IMMEDIATE; CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL); PRAGMA user_version=" +
        std::to_string(prefs::kFormatVersion) + "; COMMIT";
    code = sqlite3_exec(rDb, create.c_str(), nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
      sqlite3_exec(rDb, "ROLLBACK", nullptr, nullptr, nullptr);
      return code;
    }
  }
  sqlite3_db_config(rDb, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return SQLITE_OK;
}

}  // namespace

std::unique_ptr<SqlitePrefsStore> SqlitePrefsStore::Open(const fs::path& rFile) {
  // One message says that nothing will be saved and why; the session then runs from memory, starting
  // from whatever could be read.
  const auto inMemoryOnly = [&rFile](const std::string& rWhy, PrefsValues rValues, bool rRead,
                                     const std::string& rNote) {
    const std::string why = [&] {
      const std::string system = prefs::WhyNotWritable(rFile);
      return system.empty() ? rWhy : system;
    }();
    std::string message = "prefs: cannot save to '" + rFile.string() + "' (" + why + "); ";
    message += rRead ? "the progress it holds was read, but this session's changes are kept in memory only"
                     : "this session's progress is kept in memory only";
    if (!rNote.empty()) message += " (" + rNote + ")";
    Log::Error(message);
    return std::unique_ptr<SqlitePrefsStore>(new SqlitePrefsStore(rFile, nullptr, std::move(rValues)));
  };
  const auto readWhatCan = [&](const std::string& rWhy) {
    prefs::ReadOnlyRead read = prefs::ReadWithoutWriting(rFile);
    return inMemoryOnly(rWhy, std::move(read.values), read.read, read.note);
  };

  if (rFile.has_parent_path()) {
    std::error_code error;
    fs::create_directories(rFile.parent_path(), error);
    if (error) return inMemoryOnly("could not create its folder: " + error.message(), {}, false, {});
  }

  // From the first look at the file until SQLite's own lock is held (the first read below), no other
  // copy of the game decides anything about it.
  const prefs::FolderLock lock(rFile.has_parent_path() ? rFile.parent_path() : fs::path("."), kFolderLockPatience);
  if (lock.TimedOut()) return readWhatCan("another copy of the game has been opening it for too long");
  if (lock.Held()) prefs::RemoveStaleTemporaries(rFile);
  if (std::string failure = StartNewFileIfNone(rFile); !failure.empty()) return inMemoryOnly(failure, {}, false, {});

  Attempt attempt = OpenAndCheck(rFile);
  if (attempt.check.verdict == EFileVerdict::Unreadable) {
    attempt.db.reset();
    attempt = StartOver(rFile, attempt.check.reason);
  }
  if (attempt.check.verdict == EFileVerdict::Unavailable) {
    attempt.db.reset();
    return readWhatCan(attempt.check.reason);
  }

  const bool blank = attempt.check.verdict == EFileVerdict::Blank;
  if (const int code = PrepareForWriting(attempt.db.get(), blank); code != SQLITE_OK) {
    // The rows were read, so the session still starts with the player's progress.
    const std::string why = prefs::DescribeError(attempt.db.get(), code);
    attempt.db.reset();
    return inMemoryOnly(why, std::move(attempt.values), !blank, {});
  }
  std::unique_ptr<SqlitePrefsStore> store(new SqlitePrefsStore(rFile, attempt.db.release(), std::move(attempt.values)));
  if (!store->PrepareStatements()) {
    const std::string why = sqlite3_errmsg(store->mDb);
    store->CloseFile();
    Log::Error("prefs: cannot save to '" + rFile.string() + "' (" + why +
               "); the progress it holds was read, but this session's changes are kept in memory only");
  }
  return store;
}

}  // namespace eng
