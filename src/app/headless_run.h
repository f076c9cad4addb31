// The program's run: the seam where the game plugs into the app. The app owns the World, its
// headless frame driver, the preferences store (<data folder>/prefs.sqlite3), the trace and the
// script; the game supplies a GameBootstrap that builds itself in that World before the first frame
// (e.g. sets a scene source over the assets, binds its data, loads build index 0) and, for
// --autoplay, starts its built-in player. The run then goes on until the script ends (`quit` or its
// last line), or, without a script, until the game asks to quit through RunControl.
// Set up by the app before build(): screen size (--size), random seed (--seed, else a fresh one that
// is logged so the run can be repeated), analytics' data folder, the trace (log, scene loads,
// preference writes, every eng::Trace event). The SDK's social callbacks are cleared when the run ends.
// Exit codes: 0 done; 1 the run failed (the game did not start, a script command failed, the trace
// could not be written); 2 the input was refused before the game ran (options, script syntax,
// commands this run cannot carry out, a trace path that names a file the run keeps or reads, see
// trace_target.h). Every failure prints one line starting "tailor: " on rErr, control bytes escaped.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/options.h"

namespace eng {
class HeadlessDriver;
class World;
}  // namespace eng

namespace app {

// The game's way to end a run that has no script (the built-in player after --levels levels).
class RunControl {
 public:
  void RequestQuit(int rExitCode = 0) {
    mQuit = true;
    mExitCode = rExitCode;
  }
  bool QuitRequested() const { return mQuit; }
  int ExitCode() const { return mExitCode; }

 private:
  bool mQuit = false;
  int mExitCode = 0;
};

// Keeps the services the game attaches to the World (a resources store set as its scene source)
// alive for the whole run; they are released after the last frame and before the World goes, as
// they hold objects of that World (template prototypes) and talk to it when they unbind.
class ServiceShelf {
 public:
  void Keep(std::shared_ptr<void> rService) { mServices.push_back(std::move(rService)); }

 private:
  std::vector<std::shared_ptr<void>> mServices;
};

struct GameContext {
  eng::World& world;
  eng::HeadlessDriver& driver;
  const Options& options;
  std::filesystem::path assets;  // the asset folder; empty when the bootstrap needs none and none was given
  RunControl& control;
  std::ostream& out;
  ServiceShelf& services;
};

struct GameBootstrap {
  // Whether the run must find an asset folder (FindAssetsDir) before build().
  bool needsAssets = true;
  // Builds the game in rContext.world before the first frame. False after logging why.
  std::function<bool(GameContext& rContext)> build;
  // Starts the built-in player of --autoplay (honouring options.levels); empty: --autoplay is refused.
  std::function<bool(GameContext& rContext)> startAutoplay;
  // Runs after the last frame while the World still lives (a summary); may be empty.
  std::function<void(GameContext& rContext)> finish;
  // For --exit-after-first-frame, asked after each frame the window presents: whether that frame
  // showed the game's first screen, ready (the shop). Empty: the option is refused.
  std::function<bool(GameContext& rContext)> firstScreenShown;
};

// The run: headless, or in the game window when rOptions.headless is false. In the window, without a
// script the real clock drives frames until the window closes or the game asks to quit, and the
// window's shown/hidden and focus changes reach the social SDK; with --script the frames stay fixed
// 1/60 s steps (a scripted run is repeatable), each is drawn to the window, `screenshot FILE` writes
// the window's picture as a PNG, and only the script's taps and hide/show reach the game. A window or
// GL context that cannot be made (or no display) is exit 1. With --autoplay in the window the frames
// are fixed 1/60 s steps too (the built-in player taps through the frame driver), each presented.
// With --exit-after-first-frame the window run ends (exit 0) right after the first presented frame
// that GameBootstrap::firstScreenShown accepts, printing on rOut
// "start-up: first frame of the shop presented after T ms", T from Options::started.
int RunGame(const Options& rOptions, const GameBootstrap& rBootstrap, std::ostream& rOut, std::ostream& rErr);
// RunGame without a window, whatever rOptions says (tests, tools).
int RunHeadless(const Options& rOptions, const GameBootstrap& rBootstrap, std::ostream& rOut, std::ostream& rErr);

// Parses the command line and runs; what main() calls.
int RunApp(const std::vector<std::string>& rArguments, const Environment& rEnvironment, const GameBootstrap& rBootstrap,
           std::ostream& rOut, std::ostream& rErr);

}  // namespace app
