/*
 * Turns trace hub events into lines of JSON on a C stdio handle. Open gets the handle first and
 * builds a writer only around one that opened; the constructor then subscribes Write, which does
 * all the output. A write failure is sticky: once mFailure holds text, Write returns at its first
 * check.
 */
#include "app/trace_writer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>

#include "app/trace_events.h"
#include "engine/log.h"
#include "engine/trace.h"
#include "engine/world.h"

namespace app {
namespace {

std::string ErrnoText(int rError) { return rError != 0 ? std::strerror(rError) : "unknown error"; }

bool IsHeaderField(std::string_view rName) {
  return std::find(kTraceHeaderFields.begin(), kTraceHeaderFields.end(), rName) != kTraceHeaderFields.end();
}

}  // namespace

std::unique_ptr<TraceWriter> TraceWriter::Open(const std::filesystem::path& rFile, std::string& rError) {
  // Cleared first so that a failure which sets no errno reads as "unknown error", not as an older
  // call's code.
  errno = 0;
  std::FILE* handle = std::fopen(rFile.c_str(), "w");
  if (handle == nullptr) {
    rError = "cannot open " + rFile.string() + " for writing: " + ErrnoText(errno);
    return nullptr;
  }
  return std::unique_ptr<TraceWriter>(new TraceWriter(rFile, handle));
}

TraceWriter::TraceWriter(std::filesystem::path rFile, std::FILE* rHandle) : mFile(std::move(rFile)), mHandle(rHandle) {
  mToken = eng::Trace::AddListener(
      [this](std::string_view rEvent, const nlohmann::json& rFields) { Write(rEvent, rFields); });
}

TraceWriter::~TraceWriter() {
  // Unsubscribes before closing, so no event can reach Write with a closed handle.
  eng::Trace::RemoveListener(mToken);
  if (mHandle != nullptr) std::fclose(mHandle);
}

void TraceWriter::Write(std::string_view rEvent, const nlohmann::json& rFields) {
  // Re-entry comes from our own error log below travelling back through the hub.
  if (mWriting || Failed()) return;
  mWriting = true;

  nlohmann::ordered_json line;
  line["frame"] = mWorld != nullptr ? mWorld->GetTime().frameCount : 0;
  const double time = mWorld != nullptr ? mWorld->GetTime().time : 0.0;
  // For example, 1.23456789 is scaled to 1234567.89, rounded to 1234568 and stored as 1.234568.
  line["time"] = std::round(time * 1e6) / 1e6;
  line["event"] = rEvent;
  // Fields that are not an object still give a line, holding the header alone.
  bool malformed = !rFields.is_object();
  if (rFields.is_object()) {
    for (const auto& [key, value] : rFields.items()) {
      if (IsHeaderField(key)) {
        malformed = true;
        continue;
      }
      line[key] = value;
    }
  }
  // Invalid UTF-8 in a message is written with replacement characters rather than lost or thrown.
  const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  errno = 0;
  // Buffered output may fail only at the flush, so a line counts after both calls succeed.
  if (std::fwrite(text.data(), 1, text.size(), mHandle) != text.size() || std::fflush(mHandle) != 0) {
    mFailure = "cannot write " + mFile.string() + ": " + ErrnoText(errno);
  } else {
    ++mLines;
  }
  mWriting = false;

  if (Failed()) {
    eng::Log::Error("trace: " + mFailure + "; the trace stops here");
  } else if (malformed && mReportedMalformed.insert(std::string(rEvent)).second) {
    eng::Log::Error("trace: event '" + std::string(rEvent) +
                    "' was emitted with fields that are not an object or that reuse frame, time or event; those "
                    "fields are left out of the trace");
  }
}

}  // namespace app
