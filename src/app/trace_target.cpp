#include "app/trace_target.h"

#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string_view>
#include <system_error>

namespace app {
namespace {

namespace fs = std::filesystem;

// Name prefixes of the files the game keeps in the data folder: the store, its journals ("-wal",
// "-shm", "-journal"), its temporary and moved-aside copies ("prefs.sqlite3.corrupt-..."), and the
// analytics file.
constexpr std::string_view kPrefsPrefix = "prefs.sqlite3";
constexpr std::string_view kAnalyticsPrefix = "analytics.jsonl";
// A longer first line than this is not a trace line the writer made at start-up.
constexpr size_t kFirstLineLimit = 1 << 16;

// The path the system would write to: symlinks in the last step followed (a link to the save file is
// the save file), then "./", ".." and the links above resolved.
fs::path Resolve(const fs::path& rPath) {
  std::error_code error;
  fs::path path = fs::absolute(rPath, error);
  if (error) path = rPath;
  for (int hop = 0; hop < 40; ++hop) {
    const fs::file_status status = fs::symlink_status(path, error);
    if (error || !fs::is_symlink(status)) break;
    const fs::path target = fs::read_symlink(path, error);
    if (error) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  fs::path resolved = fs::weakly_canonical(path, error);
  return error ? path.lexically_normal() : resolved;
}

bool IsInside(const fs::path& rPath, const fs::path& rFolder) {
  auto folder = rFolder.begin();
  auto path = rPath.begin();
  for (; folder != rFolder.end(); ++folder, ++path) {
    if (folder->empty()) continue;  // a trailing separator
    if (path == rPath.end() || *path != *folder) return false;
  }
  return path != rPath.end();
}

struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
};

std::optional<FileId> IdOf(const fs::path& rPath) {
  struct stat status {};
  if (stat(rPath.c_str(), &status) != 0) return std::nullopt;
  return FileId{status.st_dev, status.st_ino};
}

bool SameFile(const std::optional<FileId>& rA, const fs::path& rB) {
  if (!rA) return false;
  const std::optional<FileId> b = IdOf(rB);
  return b && b->device == rA->device && b->inode == rA->inode;
}

struct Owned {
  fs::path path;
  std::string what;  // "the preferences store (the player's progress), which this run keeps"
};

std::vector<Owned> OwnedFiles(const TraceNeighbours& rNeighbours) {
  std::vector<Owned> owned;
  const fs::path prefs = rNeighbours.dataDir / std::string(kPrefsPrefix);
  owned.push_back({prefs, "the preferences store (the player's progress), which this run keeps"});
  for (const char* journal : {"-wal", "-shm", "-journal"}) {
    owned.push_back({prefs.string() + journal, "a journal of the preferences store, which this run keeps"});
  }
  owned.push_back({rNeighbours.dataDir / std::string(kAnalyticsPrefix), "the analytics file, which this run keeps"});
  if (rNeighbours.script) owned.push_back({*rNeighbours.script, "the script, which this run reads"});
  for (const fs::path& shot : rNeighbours.screenshots) {
    owned.push_back({shot, "a screenshot the script writes"});
  }
  // Every other file of the store (a moved-aside copy holds progress the player may want back).
  std::error_code error;
  for (fs::directory_iterator entry(rNeighbours.dataDir, error), end; !error && entry != end; entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (name.starts_with(kPrefsPrefix) || name.starts_with(kAnalyticsPrefix)) {
      owned.push_back({entry->path(), "a file of the game's data folder, which this run keeps"});
    }
  }
  return owned;
}

std::string Clash(const fs::path& rTrace, const fs::path& rOwned, const std::string& rWhat) {
  return "--trace " + rTrace.string() + ": that is " + rWhat + " ('" + rOwned.string() +
         "'); the trace must not overwrite it, so name another file";
}

// Whether rLine is what the trace writer puts on a line: {"frame": integer, "time": number, "event": text, ...}.
bool IsTraceLine(const std::string& rLine) {
  const nlohmann::json line = nlohmann::json::parse(rLine, nullptr, false);
  return !line.is_discarded() && line.is_object() && line.contains("frame") && line["frame"].is_number_integer() &&
         line.contains("time") && line["time"].is_number() && line.contains("event") && line["event"].is_string();
}

std::string CheckExisting(const fs::path& rTrace, const fs::path& rResolved) {
  struct stat status {};
  if (stat(rResolved.c_str(), &status) != 0) return "";  // a new file
  if (S_ISDIR(status.st_mode)) return "--trace " + rTrace.string() + ": is a folder, not a file";
  if (S_ISBLK(status.st_mode)) return "--trace " + rTrace.string() + ": is a block device (a disk), not a file";
  if (!S_ISREG(status.st_mode) || status.st_size == 0) return "";
  std::ifstream in(rResolved, std::ios::binary);
  std::string first;
  char c = 0;
  while (first.size() <= kFirstLineLimit && in.get(c) && c != '\n') first += c;
  if (IsTraceLine(first)) return "";
  return "--trace " + rTrace.string() +
         ": the file exists and is not a trace (its first line is not a trace line); a trace only replaces an "
         "earlier trace, so remove the file or name another";
}

}  // namespace

std::string CheckTraceTarget(const fs::path& rTrace, const TraceNeighbours& rNeighbours) {
  const fs::path resolved = Resolve(rTrace);
  const std::optional<FileId> id = IdOf(resolved);
  for (const Owned& owned : OwnedFiles(rNeighbours)) {
    if (Resolve(owned.path) == resolved || SameFile(id, owned.path)) return Clash(rTrace, owned.path, owned.what);
  }
  if (rNeighbours.assets) {
    const fs::path assets = Resolve(*rNeighbours.assets);
    const std::string what = "a file of the asset folder, which this run reads";
    if (IsInside(resolved, assets)) return Clash(rTrace, *rNeighbours.assets, what);
    // A hard link into the folder has a name outside it; only a file with more than one name can be one.
    struct stat status {};
    if (id && stat(resolved.c_str(), &status) == 0 && status.st_nlink > 1) {
      std::error_code error;
      for (fs::recursive_directory_iterator entry(assets, error), end; !error && entry != end; entry.increment(error)) {
        if (entry->is_regular_file(error) && SameFile(id, entry->path())) return Clash(rTrace, entry->path(), what);
      }
    }
  }
  return CheckExisting(rTrace, resolved);
}

}  // namespace app
