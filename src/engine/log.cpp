/*
 * Builds one escaped LogLine per message, prints it to stderr if the console is on, then passes it
 * to the sinks. The level functions all go through Write, and the sink list and console switch
 * share one process-wide state. LogCapture is an ordinary sink that stores copies of lines.
 */
#include "engine/log.h"

#include <cstdio>
#include <utility>

#include "engine/listener_list.h"
#include "engine/scene_object.h"
#include "engine/terminal_text.h"

namespace eng {
namespace {

struct LogState {
  ListenerList<void(const LogLine&)> sinks;
  bool console = true;
};

// Built on first use, so logging also works while other static objects are still being
// constructed.
LogState& State() {
  static LogState state;
  return state;
}

}  // namespace

std::string_view LogLevelName(ELogLevel rLevel) {
  switch (rLevel) {
    case ELogLevel::Info: return "info";
    case ELogLevel::Warning: return "warning";
    case ELogLevel::Error: return "error";
  }
  // Reached only by a value outside the enumerators, such as one made by a cast.
  return "info";
}

std::string ConsoleLine(const LogLine& rLine) {
  // Escaped here as well as in Write, since callers can pass a line they built themselves.
  std::string text = "[" + std::string(LogLevelName(rLine.level)) + "] " + EscapeForTerminal(rLine.message);
  if (!rLine.context.empty()) text += " (" + EscapeForTerminal(rLine.context) + ")";
  return text;
}

int Log::AddSink(Sink rSink) { return State().sinks.Add(std::move(rSink)); }

void Log::RemoveSink(int rToken) { State().sinks.Remove(rToken); }

void Log::SetConsoleEnabled(bool rEnabled) { State().console = rEnabled; }

void Log::Info(std::string_view rMessage, const SceneObject* rContext) { Write(ELogLevel::Info, rMessage, rContext); }
void Log::Warning(std::string_view rMessage, const SceneObject* rContext) { Write(ELogLevel::Warning, rMessage, rContext); }
void Log::Error(std::string_view rMessage, const SceneObject* rContext) { Write(ELogLevel::Error, rMessage, rContext); }

void Log::Write(ELogLevel rLevel, std::string_view rMessage, const SceneObject* rContext) {
  LogLine line;
  line.level = rLevel;
  // Messages quote outside text (names, keys and paths from documents, a damaged file's own bytes);
  // every sink, the trace file and a test's capture as much as the console, gets one printable line.
  line.message = EscapeForTerminal(rMessage);
  // Without a context the name stays empty and the id 0, and ConsoleLine leaves out the
  // parentheses.
  if (rContext != nullptr) {
    line.context = EscapeForTerminal(rContext->Name());
    line.contextId = rContext->Id();
  }
  LogState& state = State();
  if (state.console) std::fprintf(stderr, "%s\n", ConsoleLine(line).c_str());
  state.sinks.Call(line);
}

LogCapture::LogCapture() {
  // The sink holds this object's address, so the destructor must remove it before the object goes.
  mToken = Log::AddSink([this](const LogLine& rLine) { mLines.push_back(rLine); });
}

LogCapture::~LogCapture() { Log::RemoveSink(mToken); }

bool LogCapture::Contains(std::string_view rText, ELogLevel rLevel) const {
  for (const LogLine& line : mLines) {
    // The level must match exactly, while the text may be any part of the message.
    if (line.level == rLevel && line.message.find(rText) != std::string::npos) return true;
  }
  return false;
}

int LogCapture::Count(ELogLevel rLevel) const {
  int count = 0;
  for (const LogLine& line : mLines) count += line.level == rLevel ? 1 : 0;
  return count;
}

}  // namespace eng
