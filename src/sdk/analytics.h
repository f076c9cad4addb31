// Analytics: the game's progression events ("Level_3" started, "Level_3" completed), kept on this
// machine as JSON lines in <data folder>/analytics.jsonl; nothing is sent anywhere and no keys or
// endpoints are built in. Each event is one line {"time": ISO-8601 UTC wall clock, "status", "name"},
// appended whole or not at all before ProgressionEvent returns (a short write, on a full disk, is
// cut back to where the line began, so the next event never lands on half a line), and once it is
// in the file it is emitted to the trace hub as `analytics {status, name}`.
// A write failure (folder missing, disk full, file not writable) never stops the game and never throws:
// each lost event is logged (eng::Log::Error, naming the event, the file and the reason), which the
// trace shows as an error line; no `analytics` event is emitted for it. Events before Initialize are
// refused with an error.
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
