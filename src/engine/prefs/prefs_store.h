// The preferences store: the player's progress as string keys (any text, the empty string included)
// to 32-bit ints. GetInt answers the stored value or the caller's default. SetInt is committed before it
// returns: the SQLite store has it on disk by then, so it survives a kill or a power loss.
// Reads never touch the disk: the SQLite store loads every row when it opens and serves them from memory.
// No call throws. A disk failure during play is logged (eng::Log::Error, naming the key and the reason)
// and the value stays correct in memory for the rest of the session. A file that cannot be read as our
// preferences is moved aside with a timestamp and a new store starts in its place (see Open).
// The write observer hears only writes the store has committed (for the SQLite store: on disk), never
// one that failed or that is held in memory because the file cannot be written.
// Main thread only. The store owns its database connection; Open's caller owns the store.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

// Every kind of store shares GetInt/HasKey/SetInt and the write observer, so the observer fires the
// same way whichever store the game runs on; kinds only say how a value is found and kept.
class PrefsStore {
 public:
  // The app's trace logs `prefs {key, value}` from here. Told after each SetInt that was committed.
  using WriteObserver = std::function<void(std::string_view rKey, int rValue)>;

  PrefsStore() = default;
  virtual ~PrefsStore() = default;
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  int GetInt(std::string_view rKey, int rDefault = 0) const;
  bool HasKey(std::string_view rKey) const;
  void SetInt(std::string_view rKey, int rValue);
  virtual void DeleteKey(std::string_view rKey) = 0;
  virtual void DeleteAll() = 0;

  // One observer at a time; an empty function removes it. It must not write to this store.
  void SetWriteObserver(WriteObserver rObserver);

 protected:
  virtual std::optional<int> FindInt(std::string_view rKey) const = 0;
  // Keeps the value for reads; true when it is also committed to where the store keeps it.
  virtual bool StoreInt(std::string_view rKey, int rValue) = 0;

 private:
  WriteObserver mWriteObserver;
};

// The values of one store, ordered by key; std::less<> lets a string_view find a key without a copy.
using PrefsValues = std::map<std::string, int, std::less<>>;

// Keeps everything in memory for the life of the object: tests, and runs that must leave no file.
class MemoryPrefsStore final : public PrefsStore {
 public:
  void DeleteKey(std::string_view rKey) override;
  void DeleteAll() override;
  std::size_t Count() const { return mValues.size(); }

 private:
  std::optional<int> FindInt(std::string_view rKey) const override;
  bool StoreInt(std::string_view rKey, int rValue) override;

  PrefsValues mValues;
};

// The game's store: one SQLite file, table prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL),
// format version 1 in PRAGMA user_version, synchronous=FULL, one autocommit statement per write.
class SqlitePrefsStore final : public PrefsStore {
 public:
  // Opens rFile (the full path, e.g. <data folder>/prefs.sqlite3), creating it and its folder when
  // missing; a zero-byte file counts as new. A new file is made complete under a temporary name and
  // renamed into place, and copies of the game opening the same folder take turns (prefs_create.h),
  // so neither a kill nor a second copy can leave a file that a later start calls damaged.
  // Always returns a usable store:
  // - a file that is not our preferences (not a database, damaged, wrong table, values that are not
  //   32-bit ints, a newer format) is renamed to "<name>.corrupt-YYYYMMDD-HHMMSS[-N]" together with
  //   its journal files, one error is logged naming both paths and the reason, and a new file starts;
  // - a file that the system will not let us use (held by another running copy of the game, no
  //   permission, an I/O error) is left untouched, one error is logged saying why nothing will be
  //   saved, and the session's values live in memory only (IsSavingToFile() is false); a file that can
  //   be read but not written (read-only file, folder or file system) still gives the session its rows.
  static std::unique_ptr<SqlitePrefsStore> Open(const std::filesystem::path& rFile);
  ~SqlitePrefsStore() override;

  void DeleteKey(std::string_view rKey) override;
  void DeleteAll() override;

  const std::filesystem::path& File() const { return mFile; }
  bool IsSavingToFile() const { return mDb != nullptr; }

 private:
  SqlitePrefsStore(std::filesystem::path rFile, sqlite3* rDb, PrefsValues rValues);

  std::optional<int> FindInt(std::string_view rKey) const override;
  bool StoreInt(std::string_view rKey, int rValue) override;
  bool PrepareStatements();
  // Afterwards the store keeps working from memory alone.
  void CloseFile();
  // Runs a bound, cached write to completion and resets it for the next call. True once committed;
  // otherwise rError says why.
  bool Commit(sqlite3_stmt* rStatement, std::string& rError);
  void LogWriteFailure(const std::string& rWhat, const std::string& rError) const;

  std::filesystem::path mFile;
  sqlite3* mDb = nullptr;
  sqlite3_stmt* mUpsert = nullptr;
  sqlite3_stmt* mDelete = nullptr;
  sqlite3_stmt* mDeleteAll = nullptr;
  PrefsValues mValues;
};

}  // namespace eng
