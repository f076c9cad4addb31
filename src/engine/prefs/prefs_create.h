// How a new preferences file comes into being without a moment at which it is half made, and how two
// copies of the game starting together agree on who makes it. Internal to the preferences store.
// - FolderLock: an advisory lock on the data folder (flock on the folder itself, so no lock file is
//   left behind), held by Open from its first look at the file until the store holds SQLite's own
//   lock on it; a second copy of the game waits for it, then finds the first copy's live file and
//   leaves it alone. The lock goes with the process, so a killed copy never leaves it held.
// - CreateComplete: builds the empty store (table and format version) in "<file>.new-<pid>", committed
//   and synced, then renames it into place (without replacing, unless told to replace a leftover), so
//   the name only ever holds a complete file. A kill leaves at most a temporary, which the next start
//   removes (RemoveStaleTemporaries, under the lock: no other start is building one).
// - IsLeftoverOfAnInterruptedStart: a zero-byte file whose only companion is a rollback journal that
//   holds nothing (its database had no pages when it was written). Older builds created
//   the store in place and a kill could leave exactly that; it holds none of the player's data.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace eng::prefs {

class FolderLock {
 public:
  // Waits up to rPatience for the lock. Held() is false when it could not be had in time (another copy
  // is stuck opening its store) or the folder cannot be locked at all (then there is nothing to share).
  FolderLock(const std::filesystem::path& rFolder, std::chrono::milliseconds rPatience);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  bool Held() const { return mHeld; }
  // True when another process held the lock for all of rPatience.
  bool TimedOut() const { return mTimedOut; }

 private:
  int mFd = -1;
  bool mHeld = false;
  bool mTimedOut = false;
};

// Empty on success, else why the new file could not be made (nothing is left behind then).
std::string CreateComplete(const std::filesystem::path& rFile, bool rReplaceLeftover);

void RemoveStaleTemporaries(const std::filesystem::path& rFile);

bool IsLeftoverOfAnInterruptedStart(const std::filesystem::path& rFile);

}  // namespace eng::prefs
