// Text the program prints about its input (script lines, paths, widget names) goes to a terminal,
// where a control byte is an instruction: ESC starts a sequence that can retitle the window, clear the
// screen or move the cursor. EscapeForTerminal keeps every printable character (ASCII and valid
// UTF-8) and writes everything else as \xNN, so one message stays one line of plain text: C0
// controls (newline and tab too), DEL, C1 controls (U+0080..U+009F, which some terminals obey) and
// bytes that are not valid UTF-8. Text that holds no such byte comes back unchanged, so escaping an
// escaped message again changes nothing.
#pragma once

#include <string>
#include <string_view>

namespace eng {

std::string EscapeForTerminal(std::string_view rText);

}  // namespace eng
