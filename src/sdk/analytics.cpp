#include "sdk/analytics.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/log.h"
#include "engine/trace.h"
#include "sdk/utc_time.h"

namespace sdk {
namespace {

std::string ErrnoText(int rError) { return rError != 0 ? std::strerror(rError) : "unknown error"; }

}  // namespace

std::string_view ProgressionStatusName(EProgressionStatus rStatus) {
  switch (rStatus) {
    case EProgressionStatus::Start: return "start";
    case EProgressionStatus::Complete: return "complete";
  }
  return "start";
}

Analytics& Analytics::Instance() {
  static Analytics instance;
  return instance;
}

void Analytics::SetDataFolder(std::filesystem::path rFolder) { mFolder = std::move(rFolder); }

void Analytics::Initialize() { mInitialized = true; }

bool Analytics::ProgressionEvent(EProgressionStatus rStatus, std::string_view rName) {
  const std::string_view status = ProgressionStatusName(rStatus);
  if (!mInitialized) {
    eng::Log::Error("analytics: progression event " + std::string(status) + " '" + std::string(rName) +
                    "' before Initialize; not recorded");
    return false;
  }
  nlohmann::ordered_json line;
  line["time"] = FormatUtcIso8601(std::chrono::system_clock::now());
  line["status"] = status;
  line["name"] = rName;
  // A name that is not valid UTF-8 is written with replacement characters instead of throwing.
  const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

  const std::string failure = AppendLine(text);
  if (failure.empty()) {
    mFailuresInARow = 0;
    eng::Trace::Emit("analytics", {{"status", line["status"]}, {"name", line["name"]}});
    return true;
  }
  // Every lost event is told (a few a level at most): the trace then shows each one as an error line
  // instead of an `analytics` event that claims it was recorded.
  ++mFailuresInARow;
  eng::Log::Error("analytics: progression event " + std::string(status) + " '" + std::string(rName) +
                  "' was not recorded: cannot write " + FilePath().string() + ": " + failure +
                  " (the game goes on)");
  return false;
}

std::string Analytics::AppendLine(const std::string& rLine) const {
  if (mFolder.empty()) return "no data folder is set";
  // Opened per event rather than held: events are a few per level, and a file removed or replaced
  // while the game runs is then picked up again instead of writing into a deleted inode.
  const int fd = open(FilePath().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) return ErrnoText(errno);
  // Another copy of the game appending at the same moment must neither interleave with this line nor
  // lose its own when a short write is taken back.
  flock(fd, LOCK_EX);
  const off_t end = lseek(fd, 0, SEEK_END);
  std::string failure;
  size_t written = 0;
  while (written < rLine.size()) {
    const ssize_t count = write(fd, rLine.data() + written, rLine.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      failure = count < 0 ? ErrnoText(errno) : "the file took no more bytes";
      break;
    }
    written += static_cast<size_t>(count);
  }
  // Half a line would glue the next event to it: the file goes back to where this line began.
  if (!failure.empty() && written > 0 && end >= 0 && ftruncate(fd, end) != 0) {
    failure += "; the part written could not be taken back: " + ErrnoText(errno);
  }
  if (close(fd) != 0 && failure.empty()) failure = ErrnoText(errno);
  return failure;
}

}  // namespace sdk
