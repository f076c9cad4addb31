// The script parser: a script either parses into commands within their caps, or is refused with
// one printable line that names the file (and the line, when one is at fault).
#include <cmath>

#include "app/options.h"
#include "app/script.h"
#include "fuzz_entries.h"

namespace fuzzentry {
namespace {

// Both the name given to the parser and the prefix CheckMessage expects, so the two cannot drift
// apart.
constexpr const char* kFile = "fuzz.txt";

std::string CheckMessage(const std::string& rMessage) {
  // Searching backwards from position 0 can match only at the start, so "xfuzz.txt" gives npos and
  // is reported.
  if (rMessage.rfind(kFile, 0) != 0) return "the error does not start with the script's name: " + rMessage;
  for (const char c : rMessage) {
    // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and wrongly count as below
    // 0x20.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return "the error holds a control byte: " + rMessage;
  }
  return "";
}

std::string CheckCommands(const app::Script& rScript) {
  int lastLine = 0;
  for (const app::ScriptCommand& command : rScript.commands) {
    // Starting from 0 demands one-based, strictly rising lines: 1, 4, 9 passes, while 3, 3 is
    // reported at the second 3.
    if (command.line <= lastLine) return "command lines out of order at line " + std::to_string(command.line);
    lastLine = command.line;
    // NaN compares false against both bounds, so only the isfinite test catches it; 0 and the cap
    // itself pass.
    if (!std::isfinite(command.seconds) || command.seconds < 0.0 || command.seconds > app::kMaxWaitSeconds) {
      return "line " + std::to_string(command.line) + " waits " + std::to_string(command.seconds) + " s";
    }
    if (command.frames < 0 || command.frames > app::kMaxFrames) {
      return "line " + std::to_string(command.line) + " asks for " + std::to_string(command.frames) + " frames";
    }
    // Checked for every command, whatever its kind, so one that presses nothing must still carry
    // an in-range point.
    for (const float coordinate : {command.point.x, command.point.y}) {
      if (!std::isfinite(coordinate) || coordinate < 0.0f || coordinate > static_cast<float>(app::kMaxScreenSide)) {
        return "line " + std::to_string(command.line) + " presses off every screen";
      }
    }
  }
  return "";
}

}  // namespace

Outcome RunScript(std::span<const uint8_t> rBytes) {
  Outcome outcome;
  const std::string_view text(reinterpret_cast<const char*>(rBytes.data()), rBytes.size());
  const app::ScriptParse parsed = app::ParseScript(text, kFile);
  // A refusal is a valid result: broken stays empty unless the message itself fails its check.
  if (const auto* error = std::get_if<app::ScriptError>(&parsed)) {
    const std::string message = error->Message();
    outcome.errors.push_back(message);
    outcome.broken = CheckMessage(message);
  } else {
    outcome.broken = CheckCommands(std::get<app::Script>(parsed));
  }
  return outcome;
}

}  // namespace fuzzentry
