// Analytics: the game's progression events ("Level_3" started, "Level_3" completed), kept on this
// machine as JSON lines in <data folder>/analytics.jsonl; nothing is sent anywhere and no keys or
// endpoints are built in. Each event is one line {"time": ISO-8601 UTC wall clock, "status", "name"},
// appended and flushed before ProgressionEvent returns, and is also emitted to the trace hub as
// `analytics {status, name}`.
// A write failure (folder missing, disk full, file not writable) never stops the game and never throws:
// the first failure of a run of failures is logged once (eng::Log::Error, naming the file and the
// reason); the next success ends the run of failures. Events before Initialize are refused with an error.
// The app points the process-wide instance at its data folder before the game starts; tests build
// their own instances on a temporary folder. Main thread only.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace sdk {

enum class EProgressionStatus { Start, Complete };

// "start" or "complete", as written to the file and the trace.
std::string_view ProgressionStatusName(EProgressionStatus rStatus);

class Analytics {
 public:
  static constexpr const char* kFileName = "analytics.jsonl";

  // The instance the game reports to.
  static Analytics& Instance();

  Analytics() = default;
  Analytics(const Analytics&) = delete;
  Analytics& operator=(const Analytics&) = delete;

  // The folder that holds analytics.jsonl. It is not created here: the app owns the data folder.
  void SetDataFolder(std::filesystem::path rFolder);
  const std::filesystem::path& DataFolder() const { return mFolder; }
  std::filesystem::path FilePath() const { return mFolder / kFileName; }

  void Initialize();
  bool IsInitialized() const { return mInitialized; }

  // Appends the event to the file and emits it to the trace. True when the line reached the file.
  bool ProgressionEvent(EProgressionStatus rStatus, std::string_view rName);

  // Failed writes since the last success (0 when the last write worked).
  int FailuresInARow() const { return mFailuresInARow; }

 private:
  // Empty on success, else the reason.
  std::string AppendLine(const std::string& rLine) const;

  std::filesystem::path mFolder;
  bool mInitialized = false;
  int mFailuresInARow = 0;
};

}  // namespace sdk
