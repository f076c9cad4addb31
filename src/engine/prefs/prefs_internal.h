// Pieces shared by the preferences store's own files; nothing outside src/engine/prefs/ includes this.
// Owns no state. The SQLite helpers take a live connection and leave it as they found it.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/prefs/prefs_store.h"

namespace eng::prefs {

// Stored in PRAGMA user_version. A file with a larger number was written by a later game and is not
// read, because this build cannot know what the later format means.
inline constexpr int kFormatVersion = 1;

std::optional<int> FindValue(const PrefsValues& rValues, std::string_view rKey);
void PutValue(PrefsValues& rValues, std::string_view rKey, int rValue);
void EraseValue(PrefsValues& rValues, std::string_view rKey);

struct StatementFinalizer {
  void operator()(sqlite3_stmt* rStatement) const { sqlite3_finalize(rStatement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// The connection's message for the last failure, with the system's reason when the failure came from
// the file system ("disk I/O error (No space left on device)").
std::string DescribeError(sqlite3* rDb, int rCode);

// Keys are player-facing text from game code, but a damaged file can hold anything: quote them and
// escape control bytes so one log line stays one line.
std::string QuoteForLog(std::string_view rText);

}  // namespace eng::prefs
