// Moves a preferences file that cannot be used out of the way, so nothing the player had is lost and a
// new file can start at the same path. Internal to the preferences store. The file is renamed, never
// copied or rewritten, so the moved file keeps exactly the bytes that were found.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace eng::prefs {

// SQLite keeps these beside a database while writing it. They belong to that database and travel
// with it: left behind, a new database at the same path would replay them into itself.
inline constexpr std::string_view kCompanionSuffixes[] = {"-journal", "-wal", "-shm"};

// "YYYYMMDD-HHMMSS", local time, as the player's clock showed when the damage was found.
std::string AsideStamp(std::chrono::system_clock::time_point rWhen);

// "<file>.corrupt-<stamp>", or with "-2", "-3", ... appended when that name or one of its companion
// names is taken, so an earlier moved-aside file is never overwritten.
std::filesystem::path PickAsideName(const std::filesystem::path& rFile, std::string_view rStamp);

struct MoveAsideResult {
  std::filesystem::path aside;  // the file's new path
  std::string error;            // empty when the file and all its companions were moved
};

// Renames rFile (when it exists) and each companion beside it to the picked name.
MoveAsideResult MoveAside(const std::filesystem::path& rFile, std::string_view rStamp);

}  // namespace eng::prefs
