#include "sdk/analytics.h"

#include <cerrno>
#include <cstdio>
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
  eng::Trace::Emit("analytics", {{"status", line["status"]}, {"name", line["name"]}});
  if (failure.empty()) {
    mFailuresInARow = 0;
    return true;
  }
  // One message per run of failures: a full disk would otherwise log on every event of the session.
  if (mFailuresInARow++ == 0) {
    eng::Log::Error("analytics: cannot write " + FilePath().string() + ": " + failure +
                    " (the game goes on; further failures are not logged until a write succeeds)");
  }
  return false;
}

std::string Analytics::AppendLine(const std::string& rLine) const {
  if (mFolder.empty()) return "no data folder is set";
  // Opened per event rather than held: events are a few per level, and a file removed or replaced
  // while the game runs is then picked up again instead of writing into a deleted inode.
  errno = 0;
  std::FILE* file = std::fopen(FilePath().c_str(), "a");
  if (file == nullptr) return ErrnoText(errno);
  std::string failure;
  errno = 0;
  if (std::fwrite(rLine.data(), 1, rLine.size(), file) != rLine.size() || std::fflush(file) != 0) {
    failure = ErrnoText(errno);
  }
  errno = 0;
  if (std::fclose(file) != 0 && failure.empty()) failure = ErrnoText(errno);
  return failure;
}

}  // namespace sdk
