// Scripts of `--script FILE`: scripted input for a headless run, one command a line. Blank lines and
// comments (from a '#' that starts a word to the end of the line) are ignored; words are separated by
// spaces, and double quotes group a word that holds spaces ("Begin Panel", with \" and \\ inside).
//   wait SECONDS            game time            frames N              whole frames
//   press X Y               a tap at screen pixels, origin top-left
//   press-ui PATH           a tap at the centre of the widget at PATH below the UI root "Canvas"
//   press-object PATH       a tap at the centre of the named scene object's collider
//   wait-until EVENT [FIELD=VALUE ...] [timeout SECONDS]    a trace event with those fields (30 s)
//   screenshot FILE         hide       show       quit
// The whole file is parsed before the game runs, so every syntax error (unknown command, wrong number
// or type of arguments, unknown trace event or field, a number past its cap) is reported up front as
// one ScriptError naming the file, the line and the reason. How the commands run is script_runner.h.
// Caps: a script is a regular file of at most kMaxScriptBytes; `wait` and a `wait-until` timeout are
// at most kMaxWaitSeconds and `frames` at most kMaxFrames; numbers are finite (no nan, inf or 1e400).
// Messages keep the script's own bytes printable (terminal_text.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <glm/vec2.hpp>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/trace_events.h"

namespace app {

enum class EScriptCommand { Wait, Frames, Press, PressUi, PressObject, WaitUntil, Screenshot, Hide, Show, Quit };

std::string_view ScriptCommandName(EScriptCommand rCommand);

// Game seconds a `wait-until` without `timeout` waits before it stops the script.
inline constexpr double kDefaultWaitUntilTimeout = 30.0;

// The longest `wait` or `wait-until` timeout: 24 hours of game time. All 30 levels of the game take
// well under an hour of game time, so no real script meets this; a typo (`wait 1e12`, a timeout of
// 1e300) is refused instead of running the game for ever.
inline constexpr double kMaxWaitSeconds = 24.0 * 60.0 * 60.0;
// The most `frames` a line may ask for: the same 24 hours at the headless 60 frames a second.
inline constexpr int64_t kMaxFrames = 24 * 60 * 60 * 60;
// A script is a short text file (a long scripted session is a few hundred lines, some kilobytes).
// 16 MB is far beyond any script and still a quick read; a device or a stream (/dev/zero, a pipe) is
// refused before a byte is read, since it is not a file at all.
inline constexpr int64_t kMaxScriptBytes = 16 * 1024 * 1024;

// One FIELD=VALUE of a `wait-until`; the type is the field's type in the trace vocabulary.
struct FieldMatch {
  std::string field;
  std::string value;
  ETraceField type = ETraceField::Text;
};

struct ScriptCommand {
  EScriptCommand kind = EScriptCommand::Quit;
  int line = 0;                    // 1-based line in the file
  std::string text;                // the command as written, without comment, for messages
  double seconds = 0.0;            // wait: the wait; wait-until: the timeout
  int64_t frames = 0;              // frames
  glm::vec2 point{0.0f};           // press: top-left-origin screen pixels
  std::string argument;            // press-ui / press-object: the path; screenshot: the file
  std::string event;               // wait-until
  std::vector<FieldMatch> fields;  // wait-until
};

struct Script {
  std::string file;
  std::vector<ScriptCommand> commands;
};

struct ScriptError {
  std::string file;
  int line = 0;  // 0: the file as a whole (it cannot be read)
  std::string reason;

  // "file:line: reason", or "file: reason" for the whole file, with control bytes escaped.
  std::string Message() const;
};

using ScriptParse = std::variant<Script, ScriptError>;

// rFile names the script in messages.
ScriptParse ParseScript(std::string_view rText, std::string rFile);
ScriptParse LoadScript(const std::filesystem::path& rFile);

}  // namespace app
