// SqlitePrefsStore during play: reads from memory, each write one cached statement committed at once.
#include <sqlite3.h>

#include <string>
#include <utility>

#include "engine/log.h"
#include "engine/prefs/prefs_internal.h"
#include "engine/prefs/prefs_store.h"

namespace eng {
namespace {

// An empty string_view may carry a null pointer, which SQLite would store as NULL rather than "".
void BindKey(sqlite3_stmt* rStatement, std::string_view rKey) {
  sqlite3_bind_text64(rStatement, 1, rKey.empty() ? "" : rKey.data(), rKey.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

}  // namespace

SqlitePrefsStore::SqlitePrefsStore(std::filesystem::path rFile, sqlite3* rDb, PrefsValues rValues)
    : mFile(std::move(rFile)), mDb(rDb), mValues(std::move(rValues)) {}

SqlitePrefsStore::~SqlitePrefsStore() { CloseFile(); }

bool SqlitePrefsStore::PrepareStatements() {
  const auto prepare = [this](const char* rSql, sqlite3_stmt** rOut) {
    return sqlite3_prepare_v3(mDb, rSql, -1, SQLITE_PREPARE_PERSISTENT, rOut, nullptr) == SQLITE_OK;
  };
  return prepare("INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                 &mUpsert) &&
         prepare("DELETE FROM prefs WHERE key = ?1", &mDelete) && prepare("DELETE FROM prefs", &mDeleteAll);
}

void SqlitePrefsStore::CloseFile() {
  for (sqlite3_stmt** statement : {&mUpsert, &mDelete, &mDeleteAll}) {
    sqlite3_finalize(*statement);
    *statement = nullptr;
  }
  sqlite3_close(mDb);
  mDb = nullptr;
}

std::optional<int> SqlitePrefsStore::FindInt(std::string_view rKey) const { return prefs::FindValue(mValues, rKey); }

bool SqlitePrefsStore::Commit(sqlite3_stmt* rStatement, std::string& rError) {
  // Writing through a file that was deleted or renamed under us would "succeed" into a file nobody
  // will ever open again; refuse and say so instead.
  int moved = 0;
  if (sqlite3_file_control(mDb, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0) {
    sqlite3_clear_bindings(rStatement);
    rError = "the file was removed or replaced while the game was running";
    return false;
  }
  const int code = sqlite3_step(rStatement);
  // The reason is read before the reset, which may make system calls of its own.
  if (code != SQLITE_DONE) rError = prefs::DescribeError(mDb, code);
  sqlite3_reset(rStatement);
  return code == SQLITE_DONE;
}

void SqlitePrefsStore::LogWriteFailure(const std::string& rWhat, const std::string& rError) const {
  Log::Error("prefs: could not " + rWhat + " '" + mFile.string() + "' (" + rError +
             "); the change holds for this session only");
}

bool SqlitePrefsStore::StoreInt(std::string_view rKey, int rValue) {
  prefs::PutValue(mValues, rKey, rValue);
  // Held in memory: Open said once that nothing is saved this session.
  if (mDb == nullptr) return false;
  BindKey(mUpsert, rKey);
  sqlite3_bind_int(mUpsert, 2, rValue);
  if (std::string error; !Commit(mUpsert, error)) {
    LogWriteFailure("save " + prefs::QuoteForLog(rKey) + " = " + std::to_string(rValue) + " to", error);
    return false;
  }
  return true;
}

void SqlitePrefsStore::DeleteKey(std::string_view rKey) {
  prefs::EraseValue(mValues, rKey);
  if (mDb == nullptr) return;
  BindKey(mDelete, rKey);
  if (std::string error; !Commit(mDelete, error)) LogWriteFailure("delete " + prefs::QuoteForLog(rKey) + " from", error);
}

void SqlitePrefsStore::DeleteAll() {
  mValues.clear();
  if (mDb == nullptr) return;
  if (std::string error; !Commit(mDeleteAll, error)) LogWriteFailure("delete every key from", error);
}

}  // namespace eng
