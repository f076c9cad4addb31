// Decides whether an open SQLite connection holds our preferences, and loads them if it does.
// Internal to the preferences store. The check only reads: a file it rejects keeps its bytes, so the
// copy moved aside is exactly what was found on disk. The caller owns the connection.
#pragma once

#include <string>

#include "engine/prefs/prefs_internal.h"

namespace eng::prefs {

enum class EFileVerdict {
  Ready,        // our format; every row was loaded
  Blank,        // no tables and no format version (a new or zero-byte file): the table must be created
  Unreadable,   // not our preferences, or damaged: move it aside and start again
  Unavailable,  // the system refused (locked by another process, I/O error, no permission): leave it be
};

struct FileCheck {
  EFileVerdict verdict = EFileVerdict::Unavailable;
  std::string reason;  // why, for Unreadable and Unavailable
};

FileCheck CheckPrefsFile(sqlite3* rDb, PrefsValues& rValues);

}  // namespace eng::prefs
