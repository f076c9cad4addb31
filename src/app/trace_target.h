// Where `--trace FILE` may write. The trace file is opened for writing (and emptied) before the game
// starts, so a path that names something the run keeps or reads would destroy it: the player's
// preferences store with its journals and moved-aside copies, the analytics file, the script, a file
// of the asset folder, or a screenshot the script writes. Such a path is refused with one line naming
// the clash. Paths are compared as the system resolves them (symlinks, "./", "..") and, where the file
// exists, by device and inode, so a hard link is caught too.
// An existing file that is not a trace (its first line is not a trace line {"frame", "time",
// "event", ...}) is refused as well: overwriting a previous trace is expected, anything else is
// someone's file. An empty file, a missing file, and devices or pipes that do not keep what is
// written (/dev/null, /dev/stdout, /dev/full) are fine; a folder or a block device is not.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct TraceNeighbours {
  std::filesystem::path dataDir;                   // holds prefs.sqlite3* and analytics.jsonl*
  std::optional<std::filesystem::path> assets;     // the asset folder, when the run has one
  std::optional<std::filesystem::path> script;     // --script
  std::vector<std::filesystem::path> screenshots;  // the script's `screenshot FILE` targets
};

// Empty when rTrace may be written; otherwise the reason, as one line starting with "--trace ".
std::string CheckTraceTarget(const std::filesystem::path& rTrace, const TraceNeighbours& rNeighbours);

}  // namespace app
