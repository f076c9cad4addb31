// The engine's log: every line has a level, a message and optionally the scene object it concerns.
// Lines go to every registered sink in the order they were added (console, trace file, a test's
// capture). Main thread only. A sink must not log from inside its own Write. Every sink gets the
// message and the context's name with control bytes and broken UTF-8 written as \xNN (terminal_text.h),
// so one line stays one line wherever it is kept.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class ELogLevel { Info, Warning, Error };

std::string_view LogLevelName(ELogLevel rLevel);

struct LogLine {
  ELogLevel level = ELogLevel::Info;
  std::string message;
  std::string context;  // name of the scene object the line concerns, or empty
  uint64_t contextId = 0;
};

// The console's line for rLine: "[level] message (context)". Messages carry outside text (paths,
// names from documents); control bytes and broken UTF-8 in it are written as \xNN, so a line can never
// drive the terminal.
std::string ConsoleLine(const LogLine& rLine);

class SceneObject;

class Log {
 public:
  using Sink = std::function<void(const LogLine&)>;

  // Returns a token for RemoveSink.
  static int AddSink(Sink rSink);
  static void RemoveSink(int rToken);

  static void Info(std::string_view rMessage, const SceneObject* rContext = nullptr);
  static void Warning(std::string_view rMessage, const SceneObject* rContext = nullptr);
  static void Error(std::string_view rMessage, const SceneObject* rContext = nullptr);
  static void Write(ELogLevel rLevel, std::string_view rMessage, const SceneObject* rContext = nullptr);

  // The console sink prints "[info] message (context)" to stderr; on by default, tests turn it off.
  static void SetConsoleEnabled(bool rEnabled);
};

// Captures every log line while alive; tests use it to assert exact messages.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& Lines() const { return mLines; }
  bool Contains(std::string_view rText, ELogLevel rLevel) const;
  int Count(ELogLevel rLevel) const;
  void Clear() { mLines.clear(); }

 private:
  std::vector<LogLine> mLines;
  int mToken = 0;
};

}  // namespace eng
