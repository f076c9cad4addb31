/*
 * Turns the project file's "font" value into an installed font file plus the line to log about it.
 * ChooseUiFont parses the project, ReadFontRequest checks the value into a FontRequest, and
 * MatchFont passes an escaped pattern to a child process and parses what it prints. The file is
 * accepted when both the family and the style asked for are among the names printed. Reasons for a
 * failed match travel back as text in rWhy, and the outcome is written when LogUiFontChoice is
 * called.
 */
#include "engine/assets/project_font.h"

#include <fcntl.h>
#ifndef __EMSCRIPTEN__
#include <spawn.h>
#endif
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "engine/assets/asset_files.h"
#include "engine/assets/field_codec.h"
#include "engine/log.h"

extern char** environ;

namespace eng {
namespace {

bool ReadName(const Json& rValue, std::string& rOut, FieldReader& rReader) {
  if (!codec::ReadString(rValue, rOut, rReader)) return false;
  if (rOut.empty()) return rReader.Fail("a font name cannot be empty");
  // The bound counts bytes, so 34 letters of three UTF-8 bytes each (102) are refused.
  if (rOut.size() > 100) return rReader.Fail("a font name of " + std::to_string(rOut.size()) + " characters is longer than any font's (100 at most)");
  for (char c : rOut) {
    // Without the cast, a platform with signed char would see UTF-8 bytes above 0x7F as negative,
    // hence below 0x20, and refuse every non-ASCII name.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return rReader.Fail("a font name cannot hold control characters");
  }
  return true;
}

// fc-match's output: the family list, the style list and the file, one a line.
struct Match {
  std::vector<std::string> families;
  std::vector<std::string> styles;
  std::string file;
};

// Gives one item more than there are commas: "A,,B" becomes "A", "", "B", and an empty text
// becomes one empty item. MatchFont relies on this when it calls front() on the lists.
std::vector<std::string> SplitList(const std::string& rText) {
  std::vector<std::string> items;
  std::string item;
  for (char c : rText) {
    if (c == ',') {
      items.push_back(item);
      item.clear();
    } else {
      item += c;
    }
  }
  items.push_back(item);
  return items;
}

bool SameName(const std::string& rA, const std::string& rB) {
  // std::equal is given no end for rB, so the size test has to come first. std::tolower is
  // undefined for negative values other than EOF, hence the casts.
  return rA.size() == rB.size() && std::equal(rA.begin(), rA.end(), rB.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

bool Contains(const std::vector<std::string>& rList, const std::string& rName) {
  return std::any_of(rList.begin(), rList.end(), [&](const std::string& rItem) { return SameName(rItem, rName); });
}

// Runs fc-match on the pattern; false with rWhy when it cannot be run or says nothing.
bool RunFcMatch(const std::string& rPattern, std::string& rOutput, std::string& rWhy) {
#ifdef __EMSCRIPTEN__
  // A page runs no programs; it ships its font with the page (the web platform's own file).
  (void)rPattern;
  (void)rOutput;
  rWhy = "a page has no fontconfig";
  return false;
#else
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    rWhy = "cannot run fc-match (no pipe)";
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child carries these out in the order they are added: its stdout becomes the pipe's write
  // end, its copy of the read end is closed, and its error text is thrown away.
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string program = "fc-match";
  // The format ends without a newline, so the file is the last line and has no terminator.
  std::string format = "--format=%{family}\n%{style}\n%{file}";
  std::string pattern = rPattern;
  // posix_spawnp takes pointers to non-const char and a null at the end of the list; the local
  // strings supply writable storage that outlives the call.
  char* arguments[] = {program.data(), format.data(), pattern.data(), nullptr};
  pid_t child = 0;
  // The result is an error number, not -1. POSIX also allows a program that cannot be executed to
  // show up as a child exiting with 127, which the status test after waitpid catches.
  const int spawned = posix_spawnp(&child, "fc-match", &actions, nullptr, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must go before the read loop: read reports end of file once every write
  // end is closed, so keeping this one open would block the loop forever.
  close(pipeEnds[1]);
  if (spawned != 0) {
    close(pipeEnds[0]);
    rWhy = "cannot run fc-match (is fontconfig installed?)";
    return false;
  }
  char buffer[512];
  // Reading to the end comes before waitpid, because a child blocked on a full pipe would never
  // exit.
  for (ssize_t read; (read = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) rOutput.append(buffer, static_cast<size_t>(read));
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || rOutput.empty()) {
    rWhy = "fc-match found no font at all";
    return false;
  }
  return true;
#endif
}

}  // namespace

// Builds into a local request, so rOut keeps its old value on failure.
bool ReadFontRequest(const Json& rValue, FontRequest& rOut, FieldReader& rReader) {
  if (!rValue.is_object()) return rReader.Fail("expected a font {\"family\": ..., \"style\": ...}, got " + std::string(JsonKindName(rValue)));
  FontRequest request;
  bool family = false;
  for (const auto& [key, value] : rValue.items()) {
    // The scope ends with each round, so a bad value is reported at its own key (such as
    // "/font/style") and the missing family, tested after the loop, at the font itself.
    auto scope = rReader.Enter(key);
    if (key == "family") {
      if (!ReadName(value, request.family, rReader)) return false;
      family = true;
    } else if (key == "style") {
      if (!ReadName(value, request.style, rReader)) return false;
    } else {
      return rReader.Fail("unknown key '" + key + "' of a font (family, style)");
    }
  }
  if (!family) return rReader.Fail("a font needs its \"family\"");
  rOut = std::move(request);
  return true;
}

// Family "DejaVu-Sans" with style "Book" gives "DejaVu\-Sans:style=Book"; the ":style=" added here
// stays unescaped, as it is meant as syntax.
std::string FontPattern(const FontRequest& rRequest) {
  // fontconfig's name syntax gives '-' (sizes), ':' and '=' (properties), ',' (lists) and '\' a
  // meaning; escaped, they are only letters of the name.
  const auto escape = [](const std::string& rText) {
    std::string out;
    for (char c : rText) {
      if (c == '\\' || c == '-' || c == ':' || c == ',' || c == '=') out += '\\';
      out += c;
    }
    return out;
  };
  return escape(rRequest.family) + ":style=" + escape(rRequest.style);
}

std::filesystem::path MatchFont(const FontRequest& rRequest, std::string& rWhy) {
  std::string output;
  if (!RunFcMatch(FontPattern(rRequest), output, rWhy)) return {};
  Match match;
  std::vector<std::string> lines;
  std::string line;
  for (char c : output) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  // Adds the text after the last newline, which is the file.
  lines.push_back(line);
  if (lines.size() < 3) {
    rWhy = "fc-match answered in an unknown form";
    return {};
  }
  match.families = SplitList(lines[0]);
  match.styles = SplitList(lines[1]);
  match.file = lines[2];
  // fc-match always answers with its nearest font; only the family and style asked for count.
  if (!Contains(match.families, rRequest.family) || !Contains(match.styles, rRequest.style)) {
    rWhy = "fontconfig's nearest is '" + match.families.front() + " " + match.styles.front() + "'";
    return {};
  }
  return match.file;
}

UiFontChoice ChooseUiFont(const std::filesystem::path& rAssets) {
  const std::string display = assetfiles::DisplayName(rAssets, "Project", ".json");
  // A font request holds only text, so the reader needs no store. The error it may keep is not
  // passed on: the empty results below leave the level unset, and LogUiFontChoice then writes
  // nothing.
  FieldReader reader(display, nullptr);
  const std::optional<Json> project = assetfiles::ParseFile(rAssets / "Project.json", reader);
  if (!project || !project->is_object()) return {};
  const auto font = project->find("font");
  if (font == project->end()) return {{}, ELogLevel::Info, "UI font: " + display + " names none; the system sans"};
  FontRequest request;
  auto scope = reader.Enter("font");
  if (!ReadFontRequest(*font, request, reader)) return {};
#ifdef __EMSCRIPTEN__
  return {{}, ELogLevel::Info, "UI font: the page's own (" + request.Name() + " is a desktop font)"};
#endif
  std::string why;
  std::filesystem::path file = MatchFont(request, why);
  if (file.empty()) {
    return {{}, ELogLevel::Error, display + ": /font: the font '" + request.Name() + "' is not installed (" + why +
                                      "); the UI uses the system sans (scripts/setup installs the game's font)"};
  }
  return {file, ELogLevel::Info, "UI font: " + request.Name() + " (" + file.string() + ")"};
}

void LogUiFontChoice(const UiFontChoice& rChoice) {
  if (!rChoice.level) return;
  if (*rChoice.level == ELogLevel::Error) {
    Log::Error(rChoice.line);
  } else {
    Log::Info(rChoice.line);
  }
}

}  // namespace eng
