// The game's UI font, named in the project file by family and style,
//   "font": {"family": "Comfortaa", "style": "Bold"}
// and found with fontconfig's fc-match among the installed fonts (scripts/setup installs the game's
// font from Debian). The window's renderer is given the chosen file; when the project names no font,
// or names one that is not installed, the renderer keeps its fallback, the system's sans font.
// ChooseUiFont answers what it chose and the one line that says so (LogUiFontChoice writes it once
// the window is open, so a window that cannot open still fails with its single line): info when the
// project's font is found, error when it is not (naming the project file, the place and what
// fontconfig offered instead). fc-match runs as
// a program with its arguments, never through a shell, so a name cannot run a command. Main thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/assets/field_reader.h"
#include "engine/log.h"

namespace eng {

struct FontRequest {
  std::string family;
  std::string style = "Regular";
  // "Comfortaa Bold", for messages.
  std::string Name() const { return style.empty() ? family : family + " " + style; }
};

// Reads the project's "font" value: {"family": text, "style": text (optional, default "Regular")}.
bool ReadFontRequest(const Json& rValue, FontRequest& rOut, FieldReader& rReader);

// fontconfig's pattern for the request, its special characters escaped ("Comfortaa:style=Bold").
std::string FontPattern(const FontRequest& rRequest);

// The installed file of exactly that family and style, or empty with rWhy saying what fontconfig
// offered instead (or why it could not be asked).
std::filesystem::path MatchFont(const FontRequest& rRequest, std::string& rWhy);

struct UiFontChoice {
  // The project's font when it is installed, else empty (the renderer's system sans).
  std::filesystem::path file;
  // What to say about it; none for a project file that cannot be read or whose "font" is
  // malformed: the game's own reading of the project refuses it with the one error line.
  std::optional<ELogLevel> level;
  std::string line;
};

UiFontChoice ChooseUiFont(const std::filesystem::path& rAssets);
void LogUiFontChoice(const UiFontChoice& rChoice);

}  // namespace eng
