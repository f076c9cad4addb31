// The real game in its window on the virtual X screen of the test (the binary runs under xvfb-run):
// app::RunGame with the game's own bootstrap, the shipped assets and a script, as `tailor --script`
// runs it. Every `screenshot NAME.png` of the script is a picture of the screen as a player sees it;
// at that moment the run notes every caption (text widget) of the panels the shot is about, with its
// colour and screen box, and hides all texts; the script's next line, `screenshot NAME.bare.png`,
// shows the same frame without them (what lies under the captions) and brings the texts back.
// Stand-ins do what the script cannot: the parts of the game that decide a level is won or lost
// (cloth play), run a moment after a trace event, as the game itself would call them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace eng {
class World;
}

namespace windowtest {

// A picture read back from a PNG: RGB, top row first.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;

  bool Empty() const { return rgb.empty(); }
  glm::ivec3 At(int rX, int rY) const {
    const size_t at = (static_cast<size_t>(rY) * static_cast<size_t>(width) + static_cast<size_t>(rX)) * 3;
    return {rgb[at], rgb[at + 1], rgb[at + 2]};
  }
  static Picture Load(const std::filesystem::path& rFile);
};

// A caption as the run saw it when its shot was taken. Boxes are screen pixels, origin top-left,
// [min, max) on both axes.
struct Caption {
  std::string path;  // below "Canvas", as scripts name widgets
  std::string text;
  glm::vec4 color{1.0f};
  glm::ivec2 min{0};
  glm::ivec2 max{0};
  // The pixels of the caption's box where an image drawn after it draws (a drawer over the level
  // labels, its soft shadow, the needle over a multiplier): the caption lies under that image there,
  // so those pixels say nothing about it. Row by row over the box.
  std::vector<bool> underCover;
  // Whether such an image draws over the middle of the caption's box: it may rightly show nothing.
  bool covered = false;

  bool UnderCover(int rX, int rY) const {
    if (rX < min.x || rY < min.y || rX >= max.x || rY >= max.y || underCover.empty()) return false;
    return underCover[static_cast<size_t>(rY - min.y) * static_cast<size_t>(max.x - min.x) + static_cast<size_t>(rX - min.x)];
  }
  // Whether the caption belongs to the panels the shot is about. The others (a panel dimmed under
  // another) are noted too, so that their glyphs are told apart from the measured ones.
  bool measured = true;
};

struct Shot {
  std::string name;
  Picture picture;  // as a player sees it
  Picture bare;     // the same frame without any text
  std::vector<Caption> captions;  // every caption shown, in drawing order
  // Screen boxes (pixels, origin top-left, [min, max)) of the widgets ScreenRun::boxesOf names.
  std::map<std::string, std::pair<glm::ivec2, glm::ivec2>> boxes;
};

// One thing the game does a moment (seconds of game time) after the first trace event named
// `event` whose fields include `fields`.
struct StandIn {
  std::string event;
  std::map<std::string, std::string> fields;
  double delay = 0.0;
  std::function<void(eng::World& rWorld)> action;
};

struct ScreenRun {
  // Script lines; `screenshot NAME` takes NAME.png and NAME.bare.png (the second line is added).
  std::vector<std::string> script;
  // The panels (view tables) each shot measures: their captions are noted, the rest of the screen
  // is background.
  std::map<std::string, std::vector<std::string>> panelsOf;
  // Widgets (paths below "Canvas") whose boxes each shot notes.
  std::map<std::string, std::vector<std::string>> boxesOf;
  std::vector<StandIn> standIns;
  // Runs after the game is built, before its first frame (the player's save: coins, level).
  std::function<void()> save;
  int width = 540;
  int height = 960;
};

struct ScreenRunResult {
  int exitCode = -1;
  std::string out;
  std::string err;
  std::vector<Shot> shots;
  const Shot* Find(const std::string& rName) const;
};

ScreenRunResult RunOnScreen(const ScreenRun& rRun);

// TAILOR_KEEP_SHOTS=DIR keeps every picture of a run in DIR (to look at them); empty otherwise.
std::filesystem::path KeptShotsFolder();

}  // namespace windowtest
