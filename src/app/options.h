// The command line of `tailor` (CLI11). ParseOptions only reads: it checks every option and value and
// resolves the data folder's path, but creates nothing and opens nothing; the run does that
// (PrepareDataDir, FindAssetsDir). A bad option or value ends the parse with exactly one message that
// names the option, on stderr, and exit code 2; --help and --version print to stdout and exit 0.
// The environment (XDG_DATA_HOME, HOME, the program's own path) is passed in, so tests choose it.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

inline constexpr const char* kVersion = "0.1.0";
inline constexpr int kUsageExitCode = 2;
// The largest --size side; no screen a player owns comes near it.
inline constexpr int kMaxScreenSide = 16384;
// The highest --start-level: the game's highest level counter (the game's start-up checks they agree).
inline constexpr int kMaxStartLevel = 1'000'000;

struct Environment {
  std::string xdgDataHome;           // $XDG_DATA_HOME, empty when unset
  std::string home;                  // $HOME, empty when unset
  std::filesystem::path executable;  // the running program (for the assets beside it)
  // When the program started: made first thing in main, so start-up figures count from there.
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();

  static Environment FromProcess(const char* rArgv0);
};

// The asset folder of the source tree this program was built from.
std::filesystem::path SourceTreeAssets();

struct Options {
  bool headless = false;
  std::filesystem::path dataDir;                // resolved: --data-dir or the per-user default
  std::optional<std::filesystem::path> assets;  // --assets; otherwise found beside the program
  std::filesystem::path executable;
  // The source tree's assets the build was configured from, the last place the program looks
  // (a build folder outside the source tree); empty: not looked for.
  std::filesystem::path sourceAssets = SourceTreeAssets();
  std::optional<std::filesystem::path> trace;
  std::optional<std::filesystem::path> script;
  bool autoplay = false;
  std::optional<int> levels;  // with --autoplay only
  std::optional<int> startLevel;
  std::optional<uint64_t> seed;
  int width = 540;
  int height = 960;
  // --exit-after-first-frame: in the window, print how long start-up took once the first frame of
  // the game's first screen is presented, and quit. Only with a plain window run (no --headless,
  // --script or --autoplay: those present other frames, or none).
  bool exitAfterFirstFrame = false;
  std::chrono::steady_clock::time_point started;  // Environment::started
};

struct ParsedOptions {
  std::optional<Options> options;  // set when the program should run
  int exitCode = 0;                // when it should not: 0 after --help / --version
  std::string out;                 // for stdout
  std::string err;                 // for stderr: one line naming the option
};

ParsedOptions ParseOptions(const std::vector<std::string>& rArguments, const Environment& rEnvironment);

// Creates the data folder when it is missing; empty on success, else one line saying why.
std::string PrepareDataDir(const Options& rOptions);

// --assets, or the first folder holding Project.json among: <program dir>/assets,
// <program dir>/../share/tailor-shop/assets, assets/ beside each of the three folders above the
// program (a build tree inside the source tree, build/<preset>/src/tailor), and the source tree's
// assets (Options::sourceAssets, for a build configured elsewhere). Empty with rError set when none
// is found.
std::filesystem::path FindAssetsDir(const Options& rOptions, std::string& rError);

}  // namespace app
