// SqlitePrefsStore::Open: from a path to a store that is safe to write, whatever lies at the path.
#include <sqlite3.h>

#include <chrono>
#include <string>
#include <system_error>
#include <utility>

#include "engine/log.h"
#include "engine/prefs/prefs_file_check.h"
#include "engine/prefs/prefs_internal.h"
#include "engine/prefs/prefs_move_aside.h"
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

// SQLite deletes a journal or write-ahead log that it finds beside a missing or zero-byte database.
// Our writer never leaves one there (the file has its first page before any log exists), so such a
// log came from damage or a hand-deleted file, and it may hold the player's last writes: keep it.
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
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXRESCODE;
  const int opened = sqlite3_open_v2(rFile.string().c_str(), &raw, flags, nullptr);
  attempt.db.reset(raw);  // a failed open still hands back a handle that must be closed
  if (opened != SQLITE_OK) {
    attempt.check = {EFileVerdict::Unavailable, prefs::DescribeError(raw, opened)};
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

// Moves the unreadable file aside and opens a blank one in its place.
Attempt StartOver(const fs::path& rFile, const std::string& rWhy) {
  const prefs::MoveAsideResult moved = prefs::MoveAside(rFile, prefs::AsideStamp(std::chrono::system_clock::now()));
  if (!moved.error.empty()) return Refused(EFileVerdict::Unavailable, "it is unreadable: " + rWhy + "; " + moved.error);
  Log::Error("prefs: '" + rFile.string() + "' is unreadable (" + rWhy + "); moved it to '" + moved.aside.string() +
             "' and started a new store");
  Attempt attempt = OpenAndCheck(rFile);
  if (attempt.check.verdict != EFileVerdict::Blank) {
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
  const auto inMemoryOnly = [&rFile](const std::string& rWhy, PrefsValues rValues) {
    Log::Error("prefs: cannot save to '" + rFile.string() + "' (" + rWhy +
               "); this session's progress is kept in memory only");
    return std::unique_ptr<SqlitePrefsStore>(new SqlitePrefsStore(rFile, nullptr, std::move(rValues)));
  };

  if (rFile.has_parent_path()) {
    std::error_code error;
    fs::create_directories(rFile.parent_path(), error);
    if (error) return inMemoryOnly("could not create its folder: " + error.message(), {});
  }

  Attempt attempt = OpenAndCheck(rFile);
  if (attempt.check.verdict == EFileVerdict::Unreadable) {
    attempt.db.reset();
    attempt = StartOver(rFile, attempt.check.reason);
  }
  if (attempt.check.verdict == EFileVerdict::Unavailable) return inMemoryOnly(attempt.check.reason, {});

  const bool blank = attempt.check.verdict == EFileVerdict::Blank;
  if (const int code = PrepareForWriting(attempt.db.get(), blank); code != SQLITE_OK) {
    // The rows were read, so the session still starts with the player's progress.
    const std::string why = prefs::DescribeError(attempt.db.get(), code);
    attempt.db.reset();
    return inMemoryOnly(why, std::move(attempt.values));
  }
  std::unique_ptr<SqlitePrefsStore> store(new SqlitePrefsStore(rFile, attempt.db.release(), std::move(attempt.values)));
  if (!store->PrepareStatements()) {
    const std::string why = sqlite3_errmsg(store->mDb);
    store->CloseFile();
    Log::Error("prefs: cannot save to '" + rFile.string() + "' (" + why +
               "); this session's progress is kept in memory only");
  }
  return store;
}

}  // namespace eng
