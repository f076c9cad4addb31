/*
 * Turns command-line words and the environment into checked Options, or into text and an exit code
 * for the caller to print. CLI11 splits the words and hands each value over as a plain string; the
 * checks after the parse convert it and word their own messages. The first check that fails
 * returns through Refuse. PrepareDataDir and FindAssetsDir take the finished Options later and
 * report failure as text.
 */
#include "app/options.h"

#include "engine/terminal_text.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdlib>
#include <system_error>

namespace app {
namespace {

// from_chars reads digits only for an unsigned type, so a sign or a leading space fails. Requiring
// ptr to reach the end refuses trailing text: "12x" stops at the x. A number past 64 bits comes
// back as an error, not as a wrapped value.
std::optional<uint64_t> ParseUnsigned(const std::string& rText) {
  uint64_t value = 0;
  const char* last = rText.data() + rText.size();
  const auto [ptr, error] = std::from_chars(rText.data(), last, value);
  if (rText.empty() || error != std::errc() || ptr != last) return std::nullopt;
  return value;
}

// A decimal int in [rMin, rMax]; rError names the option when it is not.
std::optional<int> ParseBoundedInt(const std::string& rOption, const std::string& rText, int rMin, int rMax,
                                   std::string& rError) {
  // The range is tested on the 64-bit value before narrowing; cast first, 4294967297 would become
  // 1 and pass. rMin must be 0 or more, because a negative one turns into a huge unsigned number
  // here.
  const std::optional<uint64_t> value = ParseUnsigned(rText);
  if (!value || *value < static_cast<uint64_t>(rMin) || *value > static_cast<uint64_t>(rMax)) {
    rError = rOption + ": expected a whole number from " + std::to_string(rMin) + " to " + std::to_string(rMax) +
             ", got '" + rText + "'";
    return std::nullopt;
  }
  return static_cast<int>(*value);
}

// The first x splits the text and a second one stays in the height, where it fails: "540x960x2"
// leaves "960x2". Without an x both sides stay unset, which fits() refuses. rWidth and rHeight are
// written only after both sides pass, so a refusal leaves them as they were.
bool ParseSize(const std::string& rText, int& rWidth, int& rHeight, std::string& rError) {
  const size_t x = rText.find_first_of("xX");
  std::optional<uint64_t> width;
  std::optional<uint64_t> height;
  if (x != std::string::npos) {
    width = ParseUnsigned(rText.substr(0, x));
    height = ParseUnsigned(rText.substr(x + 1));
  }
  const auto fits = [](const std::optional<uint64_t>& rSide) {
    return rSide && *rSide >= 1 && *rSide <= static_cast<uint64_t>(kMaxScreenSide);
  };
  if (!fits(width) || !fits(height)) {
    rError = "--size: expected WIDTHxHEIGHT in pixels, each from 1 to " + std::to_string(kMaxScreenSide) +
             " (like 540x960), got '" + rText + "'";
    return false;
  }
  rWidth = static_cast<int>(*width);
  rHeight = static_cast<int>(*height);
  return true;
}

// The per-user data folder of the XDG base directory rules; a relative XDG_DATA_HOME is ignored, as
// those rules say.
std::optional<std::filesystem::path> DefaultDataDir(const Environment& rEnvironment) {
  if (!rEnvironment.xdgDataHome.empty() && std::filesystem::path(rEnvironment.xdgDataHome).is_absolute()) {
    return std::filesystem::path(rEnvironment.xdgDataHome) / "tailor-shop";
  }
  // Reached for a relative XDG_DATA_HOME as well as an unset one: XDG_DATA_HOME=data with
  // HOME=/home/u gives /home/u/.local/share/tailor-shop.
  if (!rEnvironment.home.empty()) return std::filesystem::path(rEnvironment.home) / ".local/share/tailor-shop";
  return std::nullopt;
}

// Leaves `options` unset, which tells the caller not to run. Messages quote the user's own bytes,
// so they are escaped here, in one place; the newline is added afterwards so that it stays a real
// line end.
ParsedOptions Refuse(std::string rMessage) {
  ParsedOptions parsed;
  parsed.exitCode = kUsageExitCode;
  parsed.err = "tailor: " + eng::EscapeForTerminal(rMessage) + "\n";
  return parsed;
}

}  // namespace

Environment Environment::FromProcess(const char* rArgv0) {
  Environment environment;
  if (const char* value = std::getenv("XDG_DATA_HOME")) environment.xdgDataHome = value;
  if (const char* value = std::getenv("HOME")) environment.home = value;
  std::error_code error;
  // This link leads to the binary itself even when argv[0] is a bare name found through PATH.
  // argv[0], made absolute against the current folder, is only the fallback for when the link
  // cannot be read.
  environment.executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error && rArgv0 != nullptr) environment.executable = std::filesystem::absolute(rArgv0, error);
  return environment;
}

ParsedOptions ParseOptions(const std::vector<std::string>& rArguments, const Environment& rEnvironment) {
  CLI::App cli{"Tailor Shop: a casual game of cloth and clients.", "tailor"};
  cli.set_version_flag("--version", std::string("tailor ") + kVersion, "Print the version and exit");
  cli.get_formatter()->column_width(24);

  Options options;
  // The options below are bound to these strings and to `options` by reference, and cli.parse
  // writes through them, so they must live as long as `cli` is used.
  std::string dataDir, assets, trace, script, levels, startLevel, seed, size;
  // given() counts how often an option appears, not its value. Refusing overrides keeps
  // --headless=false from being counted as a present flag that is off.
  cli.add_flag("--headless", options.headless, "No window; frames of 1/60 s, as fast as the machine runs them")
      ->disable_flag_override();
  cli.add_option("--data-dir", dataDir,
                 "Folder of prefs.sqlite3 and analytics.jsonl (default $XDG_DATA_HOME/tailor-shop, else "
                 "~/.local/share/tailor-shop); created when missing")
      ->type_name("DIR");
  cli.add_option("--assets", assets, "Asset folder (default: the one installed beside the program)")->type_name("DIR");
  cli.add_option("--trace", trace, "Write what happens as JSON lines")->type_name("FILE");
  cli.add_option("--script", script, "Run scripted input, one command a line, then quit")->type_name("FILE");
  cli.add_flag("--autoplay", options.autoplay, "The built-in player plays through the same input a person uses")
      ->disable_flag_override();
  cli.add_option("--levels", levels, "With --autoplay: stop after N completed levels")->type_name("N");
  cli.add_option("--start-level", startLevel, "Override the start-up scene's configured start level")->type_name("N");
  cli.add_option("--seed", seed, "Seed of the random numbers")->type_name("N");
  cli.add_option("--size", size, "Window or headless screen size in pixels (default 540x960)")->type_name("WxH");
  cli.add_flag("--exit-after-first-frame", options.exitAfterFirstFrame,
               "In the window: print the start-up time once the shop's first frame is shown, then quit")
      ->disable_flag_override();

  // CLI11 takes the first entry as the program's name and skips it, hence the fixed word. The
  // other pointers borrow from rArguments.
  std::vector<const char*> argv;
  argv.push_back("tailor");
  for (const std::string& argument : rArguments) argv.push_back(argument.c_str());
  try {
    // Help and version requests arrive as exceptions derived from CLI::ParseError, so their
    // handlers must stay above that one; below it, --help would end as a usage error with exit
    // code 2.
    cli.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::CallForHelp&) {
    ParsedOptions parsed;
    parsed.out = cli.help();
    return parsed;
  } catch (const CLI::CallForAllHelp&) {
    ParsedOptions parsed;
    parsed.out = cli.help();
    return parsed;
  } catch (const CLI::CallForVersion& rVersion) {
    ParsedOptions parsed;
    parsed.out = std::string(rVersion.what()) + "\n";
    return parsed;
  } catch (const CLI::ParseError& rError) {
    return Refuse(rError.what());
  }

  // Tells an option given with an empty value from one left out, as the string is empty in both
  // cases: --data-dir "" has to be refused, not replaced by the default folder.
  const auto given = [&cli](const char* rName) { return cli.count(rName) > 0; };
  std::string error;
  std::error_code fileError;

  if (given("--data-dir")) {
    if (dataDir.empty()) return Refuse("--data-dir: the folder name is empty");
    // A missing folder passes, because PrepareDataDir creates it; only something else standing at
    // that path is refused. A lookup that fails also counts as missing here and is left for
    // PrepareDataDir to report.
    if (std::filesystem::exists(dataDir, fileError) && !std::filesystem::is_directory(dataDir, fileError)) {
      return Refuse("--data-dir " + dataDir + ": is not a folder");
    }
    options.dataDir = dataDir;
  }
  if (given("--assets")) {
    if (!std::filesystem::is_directory(assets, fileError)) return Refuse("--assets " + assets + ": no such folder");
    options.assets = assets;
  }
  if (given("--trace")) {
    if (trace.empty()) return Refuse("--trace: the file name is empty");
    if (std::filesystem::is_directory(trace, fileError))
      return Refuse("--trace " + trace + ": is a folder, not a file");
    options.trace = trace;
  }
  if (given("--script")) {
    if (!std::filesystem::exists(script, fileError)) return Refuse("--script " + script + ": no such file");
    if (std::filesystem::is_directory(script, fileError))
      return Refuse("--script " + script + ": is a folder, not a file");
    options.script = script;
  }
  if (options.autoplay && options.script)
    return Refuse("--script and --autoplay both drive the input; give one of them");
  if (given("--levels")) {
    if (!options.autoplay)
      return Refuse("--levels needs --autoplay (it counts the levels the built-in player completes)");
    options.levels = ParseBoundedInt("--levels", levels, 1, 1'000'000, error);
    if (!options.levels) return Refuse(error);
  }
  if (given("--start-level")) {
    options.startLevel = ParseBoundedInt("--start-level", startLevel, 0, kMaxStartLevel, error);
    if (!options.startLevel) return Refuse(error);
  }
  if (given("--seed")) {
    // A seed may use all 64 bits, so it does not go through ParseBoundedInt, which narrows to int.
    // The overflow test in ParseUnsigned is its only upper limit.
    options.seed = ParseUnsigned(seed);
    if (!options.seed)
      return Refuse("--seed: expected a whole number from 0 to 18446744073709551615, got '" + seed + "'");
  }
  if (given("--size") && !ParseSize(size, options.width, options.height, error)) return Refuse(error);
  if (options.exitAfterFirstFrame) {
    for (const char* other : {"--headless", "--script", "--autoplay"}) {
      if (given(other)) {
        return Refuse(std::string("--exit-after-first-frame measures the window's plain start-up; it cannot go with ") +
                      other);
      }
    }
  }

  // Last: a bad value is worth hearing about even on a machine without HOME.
  if (!given("--data-dir")) {
    const std::optional<std::filesystem::path> folder = DefaultDataDir(rEnvironment);
    if (!folder) return Refuse("no data folder: neither XDG_DATA_HOME nor HOME is set; pass --data-dir DIR");
    options.dataDir = *folder;
  }
  options.executable = rEnvironment.executable;
  options.started = rEnvironment.started;
  ParsedOptions parsed;
  parsed.options = std::move(options);
  return parsed;
}

std::string PrepareDataDir(const Options& rOptions) {
  std::error_code error;
  // The return value is false for a folder that already exists too, so only `error` tells a
  // failure.
  std::filesystem::create_directories(rOptions.dataDir, error);
  if (error) return "data folder " + rOptions.dataDir.string() + ": cannot create it: " + error.message();
  if (!std::filesystem::is_directory(rOptions.dataDir, error)) {
    return "data folder " + rOptions.dataDir.string() + ": is not a folder";
  }
  return "";
}

// The path is fixed at compile time by a macro the build must define. Whether the folder exists on
// this machine is only found out in FindAssetsDir.
std::filesystem::path SourceTreeAssets() { return TAILOR_SOURCE_ASSETS_DIR; }

// An explicit --assets is returned as it is, without a look for Project.json. Otherwise the order
// of the push_back calls is the order of preference, as the first match wins.
std::filesystem::path FindAssetsDir(const Options& rOptions, std::string& rError) {
  if (rOptions.assets) return *rOptions.assets;
  std::vector<std::filesystem::path> candidates;
  const std::filesystem::path programDir = rOptions.executable.parent_path();
  if (!programDir.empty()) {
    candidates.push_back(programDir / "assets");
    // For /usr/bin/tailor this is /usr/share/tailor-shop/assets.
    candidates.push_back(programDir.parent_path() / "share" / "tailor-shop" / "assets");
  }
  std::filesystem::path above = programDir;
  // From /p/build/dev/src/tailor this adds /p/build/dev/assets, /p/build/assets and /p/assets.
  // has_relative_path is false for "/" and for an empty path, so a program near the root does not
  // add /assets repeatedly.
  for (int level = 0; level < 3 && above.has_relative_path(); ++level) {
    above = above.parent_path();
    candidates.push_back(above / "assets");
  }
  if (!rOptions.sourceAssets.empty()) candidates.push_back(rOptions.sourceAssets);
  std::string looked;
  for (const std::filesystem::path& candidate : candidates) {
    std::error_code error;
    // A folder merely called assets is not enough; it must hold Project.json as a regular file. A
    // lookup error counts as no match, and the search goes on to the next candidate.
    if (std::filesystem::is_regular_file(candidate / "Project.json", error)) return candidate.lexically_normal();
    looked += (looked.empty() ? "" : ", ") + candidate.lexically_normal().string();
  }
  rError = "no asset folder found (looked for Project.json in " + (looked.empty() ? std::string("no folder") : looked) +
           "); pass --assets DIR";
  return {};
}

}  // namespace app
