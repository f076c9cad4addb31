// Reading a preferences file that this process may not write (a read-only file, folder or file
// system), so the player still starts from the progress it holds while nothing can be saved.
// Internal to the preferences store. Nothing here writes to the file; in a writable folder SQLite may
// add its empty shared-memory and log companions beside a read-only file to read it.
#pragma once

#include <filesystem>
#include <string>

#include "engine/prefs/prefs_internal.h"

namespace eng::prefs {

// Why this process cannot write rFile or make its journals beside it: "the file is read-only", "its
// folder is read-only", "the file system is read-only"; empty when both are writable.
std::string WhyNotWritable(const std::filesystem::path& rFile);

struct ReadOnlyRead {
  bool read = false;   // the file was ours and every row was loaded
  PrefsValues values;  // when read
  std::string note;    // what could not be read, for the one message about the store (may be empty)
};

// Reads every row of rFile without writing to it. A file whose folder is read-only is read as it
// stands on disk (SQLite cannot open its log there); a log beside it that holds later writes is then
// named in `note`.
ReadOnlyRead ReadWithoutWriting(const std::filesystem::path& rFile);

}  // namespace eng::prefs
