/*
 * Turns script text into a list of commands and stops at the first bad line. LoadScript checks and
 * reads the file and passes its text to ParseScript, which cuts it into lines, has SplitLine make
 * words of each, finds the command in kCommands and lets LineParser fill in the arguments.
 * LineParser reports errors as plain strings, empty meaning success, and ParseScript adds the file
 * and line.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <sstream>
#include <utility>

#include "app/decimal_text.h"
#include "app/options.h"
#include "app/script.h"
#include "engine/terminal_text.h"

namespace app {
namespace {

struct CommandName {
  std::string_view word;
  EScriptCommand kind;
};

// Read both ways: word to kind in ParseScript, kind to word in ScriptCommandName. A new command
// needs a row here, a case in LineParser::Parse and a mention in the "unknown command" message,
// whose list is written out by hand.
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

// A line split into words; `error` is set when the line cannot be split (an open quote).
struct Words {
  std::vector<std::string> words;
  std::string text;  // the line without its comment, trimmed
  std::string error;
};

// Quotes may open and close inside a word and join what touches them: a"b c"d is the single word
// "ab cd", and a bare "" is an empty word that still counts. On an open quote only `error` is of
// use to the caller, as `text` has not been filled in yet.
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
    // Tested only where a word would start, so shot#2.png keeps its '#', as does one inside
    // quotes.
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
        // `open` counts bytes from 0 and the message counts from 1; a tab is one column, and a
        // multi-byte character is several.
        result.error = "the quote opened at column " + std::to_string(open + 1) + " is not closed";
        return result;
      }
    }
    end = i;
    result.words.push_back(std::move(word));
  }
  // Cut from the raw line, so quotes and inner spacing survive: "  wait  2  # x" gives "wait  2".
  if (begin != std::string_view::npos) result.text = std::string(rLine.substr(begin, end - begin));
  return result;
}

std::optional<double> ParseNumber(const std::string& rWord) {
  double value = 0.0;
  const char* first = rWord.data();
  const char* last = first + rWord.size();
  // from_chars takes no leading '+'; a script may write one.
  if (first != last && *first == '+') ++first;
  // The callers' range tests rely on the value being finite: nan compares false with both bounds
  // of `wait` and would pass them.
  if (!ReadDecimal(std::string_view(first, static_cast<size_t>(last - first)), value) || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// from_chars stops at the first character that is not a digit, so "1.5" and "1e3" leave ptr short
// of the end and are refused, as is a number too large for 64 bits.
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

std::string WholeText(int64_t rValue) { return std::to_string(rValue); }

// The stream's default format drops trailing zeros, so the cap reads 86400, where std::to_string
// would give 86400.000000.
std::string SecondsText(double rSeconds) {
  std::ostringstream text;
  text << rSeconds;
  return text.str();
}

// "... is more than 86400 s (24 h of game time), the longest a script may wait"
std::string BeyondLongestWait(const std::string& rWhat, const std::string& rWord) {
  return rWhat + " " + Quoted(rWord) + " is more than " + SecondsText(kMaxWaitSeconds) +
         " s (24 h of game time), the longest a script may wait";
}

// Checks the words of one line against what its command takes and writes the values into that
// command. `kind` must be set before Parse is called, and the word list must hold at least the
// command's name. Both are held by reference and must outlive the parser. A failed Parse can leave
// the command half filled, such as a `press` with a good X and a bad Y; ParseScript drops it then.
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
  // The command's own word is not an argument: "press 10 20" has three words and two arguments.
  int Arguments() const { return static_cast<int>(mWords.size()) - 1; }

  // Runs before any fixed index into mWords, which is what keeps mWords[1] and mWords[2] in range.
  // "press 5" gives "press takes 2 arguments, got 1 (usage: press X Y)".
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
    if (*seconds > kMaxWaitSeconds) return BeyondLongestWait("wait:", mWords[1]);
    mCommand.seconds = *seconds;
    return "";
  }

  std::string ParseFrames() {
    if (std::string error = Count(1, "N"); !error.empty()) return error;
    const std::optional<int64_t> frames = ParseWhole(mWords[1]);
    // Both ends are allowed: 0 and 5184000 pass. Text, a fraction and an overflowing number share
    // this one message.
    if (!frames || *frames < 0 || *frames > kMaxFrames) {
      return "frames: " + Quoted(mWords[1]) + " is not a whole number of frames from 0 to " + WholeText(kMaxFrames) +
             " (24 h of game time at 60 frames a second)";
    }
    mCommand.frames = *frames;
    return "";
  }

  std::string ParsePress() {
    if (std::string error = Count(2, "X Y"); !error.empty()) return error;
    // Axis i is word i + 1, after the command's name. The size of the screen in use is not known
    // here, so a press at X 600 parses even if the run's screen is 540 wide.
    for (int i = 0; i < 2; ++i) {
      const std::optional<double> value = ParseNumber(mWords[static_cast<size_t>(i + 1)]);
      if (!value || *value < 0.0) {
        return std::string("press: ") + (i == 0 ? "X " : "Y ") + Quoted(mWords[static_cast<size_t>(i + 1)]) +
               " is not a screen pixel coordinate (0 or more)";
      }
      // No screen is wider than --size allows; a larger number would not even fit the game's floats.
      if (*value > static_cast<double>(kMaxScreenSide)) {
        return std::string("press: ") + (i == 0 ? "X " : "Y ") + Quoted(mWords[static_cast<size_t>(i + 1)]) +
               " is beyond the largest screen (" + std::to_string(kMaxScreenSide) + " pixels)";
      }
      mCommand.point[i] = static_cast<float>(*value);
    }
    return "";
  }

  std::string ParseOneArgument(const char* rWhat) {
    if (Arguments() != 1) {
      // An unquoted space splits a path in two: "press-ui Begin Panel" has two arguments, so the
      // usual count message gets a hint about quotes.
      return Count(1, rWhat) + (Arguments() > 1 ? "; quote a " + std::string(rWhat) + " that holds spaces" : "");
    }
    // A quoted empty word gets this far, since SplitLine counts "" as a word.
    if (mWords[1].empty()) return Name() + ": the " + std::string(rWhat) + " is empty";
    mCommand.argument = mWords[1];
    return "";
  }

  std::string ParseWaitUntil() {
    if (Arguments() < 1)
      return "wait-until needs an EVENT (usage: wait-until EVENT [FIELD=VALUE ...] [timeout SECONDS])";
    // The event is looked up before the other words, because it decides which fields are valid and
    // of what type.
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
        // Exactly one word may follow: in "wait-until EVENT timeout 5" `timeout` is word 2 of 4.
        // The test also keeps mWords[i + 1] below in range.
        if (i + 2 != mWords.size()) {
          return "wait-until: 'timeout' must be followed by SECONDS and end the line";
        }
        const std::optional<double> seconds = ParseNumber(mWords[i + 1]);
        // Zero is refused here, although `wait 0` is accepted.
        if (!seconds || *seconds <= 0.0)
          return "wait-until: timeout " + Quoted(mWords[i + 1]) + " is not a number of seconds above 0";
        if (*seconds > kMaxWaitSeconds) return BeyondLongestWait("wait-until: timeout", mWords[i + 1]);
        mCommand.seconds = *seconds;
        break;
      }
      if (std::string error = ParseField(*event, word); !error.empty()) return error;
    }
    return "";
  }

  std::string ParseField(const TraceEventKind& rEvent, const std::string& rWord) {
    // The first '=' splits, so a value may hold more of them: a=b=c is field a with the value
    // "b=c".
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
    // SplitLine has already dropped the quotes, so name="" ends here as well; a script cannot ask
    // for an empty text.
    if (value.empty()) return "wait-until: " + field + "= has no value";
    if (kind->type == ETraceField::Number && !ParseNumber(value)) {
      return "wait-until: " + field + " is a number, got " + Quoted(value);
    }
    if (kind->type == ETraceField::Bool && value != "true" && value != "false") {
      return "wait-until: " + field + " is true or false, got " + Quoted(value);
    }
    // The value stays text, with its type beside it; the number parsed above was only a check and
    // is thrown away.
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
  // Reached only for a kind that has no row in kCommands.
  return "?";
}

std::string ScriptError::Message() const {
  return eng::EscapeForTerminal(line > 0 ? file + ":" + std::to_string(line) + ": " + reason : file + ": " + reason);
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
    // Drops the carriage return of Windows line ends, which would otherwise stick to the last word
    // and make "quit" an unknown command.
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

namespace {

std::string FileKind(mode_t rMode) {
  if (S_ISDIR(rMode)) return "a folder";
  if (S_ISCHR(rMode)) return "a character device";
  if (S_ISBLK(rMode)) return "a block device";
  if (S_ISFIFO(rMode)) return "a pipe";
  if (S_ISSOCK(rMode)) return "a socket";
  return "not a plain file";
}

std::string ErrnoText(int rError) { return rError != 0 ? std::strerror(rError) : "unknown error"; }

// Closes the descriptor when the load returns.
struct FileDescriptor {
  // Owns the descriptor, so keep it a single local: a copy would close the same number a second
  // time. A failed open leaves -1, which is not closed.
  int fd = -1;
  ~FileDescriptor() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace

ScriptParse LoadScript(const std::filesystem::path& rFile) {
  const auto fail = [&rFile](std::string rReason) { return ScriptError{rFile.string(), 0, std::move(rReason)}; };
  // Not blocking: opening a pipe for reading would otherwise wait for a writer before we can look at it.
  FileDescriptor file{open(rFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
  if (file.fd < 0) return fail("cannot read the script: " + ErrnoText(errno));
  struct stat status {};
  // Asks about the open descriptor, not the path, so the file that is checked is the file that is
  // read, even if the path is replaced in between.
  if (fstat(file.fd, &status) != 0) return fail("cannot read the script: " + ErrnoText(errno));
  if (!S_ISREG(status.st_mode)) return fail("a script must be a regular file; this is " + FileKind(status.st_mode));
  const std::string cap = std::to_string(kMaxScriptBytes / (1024 * 1024)) + " MB";
  if (status.st_size > kMaxScriptBytes) {
    return fail("the script is " + std::to_string(status.st_size) + " bytes; a script may be at most " + cap);
  }
  // One byte more than the file had is asked for, so a file that grows while it is read is caught.
  const size_t limit = static_cast<size_t>(kMaxScriptBytes) + 1;
  std::string text(static_cast<size_t>(status.st_size) + 1, '\0');
  size_t got = 0;
  while (true) {
    // Full means the file gave more than fstat announced. The buffer then doubles, to at least
    // 4096 bytes and at most `limit`: a file announced as empty goes 1, 4096, 8192 and so on.
    // Being full at `limit` is one byte over the cap, so a file of exactly 16 MB still loads.
    // Growing here also keeps the size asked of read above 0, so that a count of 0 can only mean
    // the end of the file.
    if (got == text.size()) {
      if (got >= limit) return fail("the script grew past " + cap + " while it was read; a script may be at most " + cap);
      text.resize(std::min(std::max<size_t>(got * 2, 4096), limit));
    }
    const ssize_t count = read(file.fd, text.data() + got, text.size() - got);
    if (count < 0) {
      // A signal interrupted the read before it delivered anything, so it is simply repeated.
      if (errno == EINTR) continue;
      return fail("cannot read the script: " + ErrnoText(errno));
    }
    if (count == 0) break;
    got += static_cast<size_t>(count);
  }
  // Cuts off the unused zero bytes, which would otherwise be parsed as script text.
  text.resize(got);
  // The commands hold their own string copies, so `text` may go when this returns.
  return ParseScript(text, rFile.string());
}

}  // namespace app
