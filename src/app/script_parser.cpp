#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <utility>

#include "app/script.h"

namespace app {
namespace {

struct CommandName {
  std::string_view word;
  EScriptCommand kind;
};

constexpr CommandName kCommands[] = {
    {"wait", EScriptCommand::Wait},
    {"frames", EScriptCommand::Frames},
    {"press", EScriptCommand::Press},
    {"press-ui", EScriptCommand::PressUi},
    {"press-object", EScriptCommand::PressObject},
    {"wait-until", EScriptCommand::WaitUntil},
    {"screenshot", EScriptCommand::Screenshot},
    {"hide", EScriptCommand::Hide},
    {"show", EScriptCommand::Show},
    {"quit", EScriptCommand::Quit},
};

// A frame count larger than this is a typo, not a plan: a billion frames is half a year of game time.
constexpr int64_t kMaxFrames = 1'000'000'000;

// A line split into words; `error` is set when the line cannot be split (an open quote).
struct Words {
  std::vector<std::string> words;
  std::string text;  // the line without its comment, trimmed
  std::string error;
};

Words SplitLine(std::string_view rLine) {
  Words result;
  size_t i = 0;
  size_t end = 0;  // end of the last word, for `text`
  size_t begin = std::string_view::npos;
  while (i < rLine.size()) {
    const char c = rLine[i];
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    if (c == '#') break;
    if (begin == std::string_view::npos) begin = i;
    std::string word;
    while (i < rLine.size() && rLine[i] != ' ' && rLine[i] != '\t') {
      if (rLine[i] != '"') {
        word += rLine[i++];
        continue;
      }
      const size_t open = i++;
      bool closed = false;
      while (i < rLine.size()) {
        if (rLine[i] == '\\' && i + 1 < rLine.size() && (rLine[i + 1] == '"' || rLine[i + 1] == '\\')) {
          word += rLine[i + 1];
          i += 2;
        } else if (rLine[i] == '"') {
          ++i;
          closed = true;
          break;
        } else {
          word += rLine[i++];
        }
      }
      if (!closed) {
        result.error = "the quote opened at column " + std::to_string(open + 1) + " is not closed";
        return result;
      }
    }
    end = i;
    result.words.push_back(std::move(word));
  }
  if (begin != std::string_view::npos) result.text = std::string(rLine.substr(begin, end - begin));
  return result;
}

std::optional<double> ParseNumber(const std::string& rWord) {
  double value = 0.0;
  const char* first = rWord.data();
  const char* last = first + rWord.size();
  // from_chars takes no leading '+'; a script may write one.
  if (first != last && *first == '+') ++first;
  const auto [ptr, error] = std::from_chars(first, last, value);
  if (error != std::errc() || ptr != last || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<int64_t> ParseWhole(const std::string& rWord) {
  int64_t value = 0;
  const char* first = rWord.data();
  const char* last = first + rWord.size();
  if (first != last && *first == '+') ++first;
  const auto [ptr, error] = std::from_chars(first, last, value);
  if (error != std::errc() || ptr != last) return std::nullopt;
  return value;
}

std::string Quoted(const std::string& rWord) { return "'" + rWord + "'"; }

class LineParser {
 public:
  LineParser(ScriptCommand& rCommand, const std::vector<std::string>& rWords) : mCommand(rCommand), mWords(rWords) {}

  // Empty on success, else the reason.
  std::string Parse() {
    switch (mCommand.kind) {
      case EScriptCommand::Wait: return ParseWait();
      case EScriptCommand::Frames: return ParseFrames();
      case EScriptCommand::Press: return ParsePress();
      case EScriptCommand::PressUi: return ParseOneArgument("PATH");
      case EScriptCommand::PressObject: return ParseOneArgument("PATH");
      case EScriptCommand::Screenshot: return ParseOneArgument("FILE");
      case EScriptCommand::WaitUntil: return ParseWaitUntil();
      case EScriptCommand::Hide:
      case EScriptCommand::Show:
      case EScriptCommand::Quit: return Count(0, "");
    }
    return "unknown command";
  }

 private:
  std::string Name() const { return std::string(ScriptCommandName(mCommand.kind)); }
  int Arguments() const { return static_cast<int>(mWords.size()) - 1; }

  std::string Count(int rExpected, const char* rUsage) const {
    if (Arguments() == rExpected) return "";
    const std::string usage = Name() + (rExpected > 0 ? " " + std::string(rUsage) : "");
    return Name() + " takes " +
           (rExpected == 0   ? "no arguments"
            : rExpected == 1 ? "1 argument"
                             : std::to_string(rExpected) + " arguments") +
           ", got " + std::to_string(Arguments()) + " (usage: " + usage + ")";
  }

  std::string ParseWait() {
    if (std::string error = Count(1, "SECONDS"); !error.empty()) return error;
    const std::optional<double> seconds = ParseNumber(mWords[1]);
    if (!seconds || *seconds < 0.0) return "wait: " + Quoted(mWords[1]) + " is not a number of seconds (0 or more)";
    mCommand.seconds = *seconds;
    return "";
  }

  std::string ParseFrames() {
    if (std::string error = Count(1, "N"); !error.empty()) return error;
    const std::optional<int64_t> frames = ParseWhole(mWords[1]);
    if (!frames || *frames < 0 || *frames > kMaxFrames) {
      return "frames: " + Quoted(mWords[1]) + " is not a whole number of frames from 0 to " +
             std::to_string(kMaxFrames);
    }
    mCommand.frames = *frames;
    return "";
  }

  std::string ParsePress() {
    if (std::string error = Count(2, "X Y"); !error.empty()) return error;
    for (int i = 0; i < 2; ++i) {
      const std::optional<double> value = ParseNumber(mWords[static_cast<size_t>(i + 1)]);
      if (!value || *value < 0.0) {
        return std::string("press: ") + (i == 0 ? "X " : "Y ") + Quoted(mWords[static_cast<size_t>(i + 1)]) +
               " is not a screen pixel coordinate (0 or more)";
      }
      mCommand.point[i] = static_cast<float>(*value);
    }
    return "";
  }

  std::string ParseOneArgument(const char* rWhat) {
    if (Arguments() != 1) {
      return Count(1, rWhat) + (Arguments() > 1 ? "; quote a " + std::string(rWhat) + " that holds spaces" : "");
    }
    if (mWords[1].empty()) return Name() + ": the " + std::string(rWhat) + " is empty";
    mCommand.argument = mWords[1];
    return "";
  }

  std::string ParseWaitUntil() {
    if (Arguments() < 1)
      return "wait-until needs an EVENT (usage: wait-until EVENT [FIELD=VALUE ...] [timeout SECONDS])";
    const TraceEventKind* event = FindTraceEvent(mWords[1]);
    if (event == nullptr) {
      return "wait-until: " + Quoted(mWords[1]) + " is not a trace event (one of: " + std::string(TraceEventNames()) +
             ")";
    }
    mCommand.event = mWords[1];
    mCommand.seconds = kDefaultWaitUntilTimeout;
    for (size_t i = 2; i < mWords.size(); ++i) {
      const std::string& word = mWords[i];
      if (word == "timeout") {
        if (i + 2 != mWords.size()) {
          return "wait-until: 'timeout' must be followed by SECONDS and end the line";
        }
        const std::optional<double> seconds = ParseNumber(mWords[i + 1]);
        if (!seconds || *seconds <= 0.0)
          return "wait-until: timeout " + Quoted(mWords[i + 1]) + " is not a number of seconds above 0";
        mCommand.seconds = *seconds;
        break;
      }
      if (std::string error = ParseField(*event, word); !error.empty()) return error;
    }
    return "";
  }

  std::string ParseField(const TraceEventKind& rEvent, const std::string& rWord) {
    const size_t equals = rWord.find('=');
    if (equals == std::string::npos) {
      return "wait-until: " + Quoted(rWord) + " is not FIELD=VALUE or 'timeout SECONDS'";
    }
    const std::string field = rWord.substr(0, equals);
    const std::string value = rWord.substr(equals + 1);
    const TraceFieldKind* kind = FindTraceField(rEvent, field);
    if (kind == nullptr) {
      return "wait-until: " + std::string(rEvent.name) + " has no field " + Quoted(field) +
             " (fields: " + TraceFieldNames(rEvent) + ")";
    }
    for (const FieldMatch& earlier : mCommand.fields) {
      if (earlier.field == field) return "wait-until: field " + Quoted(field) + " is given twice";
    }
    if (value.empty()) return "wait-until: " + field + "= has no value";
    if (kind->type == ETraceField::Number && !ParseNumber(value)) {
      return "wait-until: " + field + " is a number, got " + Quoted(value);
    }
    if (kind->type == ETraceField::Bool && value != "true" && value != "false") {
      return "wait-until: " + field + " is true or false, got " + Quoted(value);
    }
    mCommand.fields.push_back({field, value, kind->type});
    return "";
  }

  ScriptCommand& mCommand;
  const std::vector<std::string>& mWords;
};

}  // namespace

std::string_view ScriptCommandName(EScriptCommand rCommand) {
  for (const CommandName& name : kCommands) {
    if (name.kind == rCommand) return name.word;
  }
  return "?";
}

std::string ScriptError::Message() const {
  return line > 0 ? file + ":" + std::to_string(line) + ": " + reason : file + ": " + reason;
}

ScriptParse ParseScript(std::string_view rText, std::string rFile) {
  Script script;
  script.file = std::move(rFile);
  int lineNumber = 0;
  size_t start = 0;
  while (start <= rText.size()) {
    size_t stop = rText.find('\n', start);
    if (stop == std::string_view::npos) stop = rText.size();
    std::string_view line = rText.substr(start, stop - start);
    start = stop + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    Words words = SplitLine(line);
    if (!words.error.empty()) return ScriptError{script.file, lineNumber, words.error};
    if (words.words.empty()) continue;

    ScriptCommand command;
    command.line = lineNumber;
    command.text = words.text;
    bool known = false;
    for (const CommandName& name : kCommands) {
      if (name.word == words.words[0]) {
        command.kind = name.kind;
        known = true;
      }
    }
    if (!known) {
      return ScriptError{script.file, lineNumber,
                         "unknown command " + Quoted(words.words[0]) +
                             " (commands: wait, frames, press, press-ui, press-object, wait-until, screenshot, hide, "
                             "show, quit)"};
    }
    if (std::string reason = LineParser(command, words.words).Parse(); !reason.empty()) {
      return ScriptError{script.file, lineNumber, reason};
    }
    script.commands.push_back(std::move(command));
  }
  return script;
}

ScriptParse LoadScript(const std::filesystem::path& rFile) {
  errno = 0;
  std::ifstream in(rFile, std::ios::binary);
  if (!in) {
    return ScriptError{rFile.string(), 0,
                       std::string("cannot read the script: ") + (errno != 0 ? std::strerror(errno) : "unknown error")};
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return ScriptError{rFile.string(), 0, "cannot read the script: read error"};
  return ParseScript(text.str(), rFile.string());
}

}  // namespace app
