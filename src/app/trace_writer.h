// The trace file of `--trace FILE`: every event emitted to the trace hub (eng::Trace) becomes one JSON
// object on one line, {"frame", "time", "event", ...the event's fields}, written and flushed before the
// emitter goes on, so a crash or a kill keeps every line up to the last event. `frame` is the World's
// frame count (0 before the first frame) and `time` its game time in seconds, rounded to microseconds.
// A field that would overwrite the header (frame, time, event) is left out and logged once per event.
// A write that fails (disk full) stops the trace: one error is logged and Failed() tells the app,
// which then ends the run with a non-zero exit. The writer owns the file and its hub listener; it
// reads the World it is given and must be detached (SetWorld(nullptr)) or destroyed before the World.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>

namespace eng {
class World;
}

namespace app {

class TraceWriter {
 public:
  // Creates or empties rFile; nullptr with rError set when it cannot be opened for writing.
  static std::unique_ptr<TraceWriter> Open(const std::filesystem::path& rFile, std::string& rError);
  ~TraceWriter();
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;

  // The World whose frame and time stamp each line; nullptr stamps frame 0, time 0.
  void SetWorld(const eng::World* rWorld) { mWorld = rWorld; }

  const std::filesystem::path& File() const { return mFile; }
  int64_t LinesWritten() const { return mLines; }
  bool Failed() const { return !mFailure.empty(); }
  const std::string& Failure() const { return mFailure; }

 private:
  TraceWriter(std::filesystem::path rFile, std::FILE* rHandle);
  void Write(std::string_view rEvent, const nlohmann::json& rFields);

  std::filesystem::path mFile;
  std::FILE* mHandle = nullptr;
  const eng::World* mWorld = nullptr;
  int mToken = 0;
  int64_t mLines = 0;
  bool mWriting = false;
  std::string mFailure;
  std::set<std::string, std::less<>> mReportedMalformed;
};

}  // namespace app
