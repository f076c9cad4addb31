/*
 * Finds a free name beside the file, then renames the file and its companions to it. PickAsideName
 * accepts a name only when its companion names are free too, because MoveAside later adds those
 * same suffixes to the chosen name.
 */
#include "engine/prefs/prefs_move_aside.h"

#include <ctime>
#include <system_error>

namespace eng::prefs {
namespace {

namespace fs = std::filesystem;

fs::path WithSuffix(const fs::path& rPath, std::string_view rSuffix) {
  fs::path result = rPath;
  result += std::string(rSuffix);
  return result;
}

// A dangling symlink still occupies the name, so look at the link itself.
bool NameTaken(const fs::path& rPath) {
  std::error_code error;
  return fs::exists(fs::symlink_status(rPath, error));
}

bool NameAndCompanionsFree(const fs::path& rPath) {
  if (NameTaken(rPath)) return false;
  for (const std::string_view suffix : kCompanionSuffixes) {
    if (NameTaken(WithSuffix(rPath, suffix))) return false;
  }
  return true;
}

}  // namespace

std::string AsideStamp(std::chrono::system_clock::time_point rWhen) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(rWhen);
  std::tm local{};
  // localtime_r fills the caller's own struct, not the static buffer that localtime shares between
  // calls.
  localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

fs::path PickAsideName(const fs::path& rFile, std::string_view rStamp) {
  const fs::path base = WithSuffix(rFile, ".corrupt-" + std::string(rStamp));
  if (NameAndCompanionsFree(base)) return base;
  // The bare name counts as the first, so numbering starts at 2: if "p.corrupt-S" is taken,
  // "p.corrupt-S-2" is tried next.
  for (int counter = 2;; ++counter) {
    fs::path candidate = base;
    candidate += "-";
    candidate += std::to_string(counter);
    if (NameAndCompanionsFree(candidate)) return candidate;
  }
}

MoveAsideResult MoveAside(const fs::path& rFile, std::string_view rStamp) {
  MoveAsideResult result;
  result.aside = PickAsideName(rFile, rStamp);
  std::error_code error;
  // With no main file the companions are still moved, and aside then names a path where no file
  // was put.
  if (NameTaken(rFile)) {
    fs::rename(rFile, result.aside, error);
    if (error) {
      result.error = "could not rename it to '" + result.aside.string() + "': " + error.message();
      return result;
    }
  }
  for (const std::string_view suffix : kCompanionSuffixes) {
    const fs::path companion = WithSuffix(rFile, suffix);
    if (!NameTaken(companion)) continue;
    const fs::path target = WithSuffix(result.aside, suffix);
    fs::rename(companion, target, error);
    if (error) {
      result.error = "could not rename '" + companion.string() + "' to '" + target.string() + "': " + error.message();
      // Earlier renames are not undone: the main file, if there was one, is already at aside,
      // while this companion keeps its old name.
      return result;
    }
  }
  return result;
}

}  // namespace eng::prefs
