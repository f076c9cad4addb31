// The command line: one table of refused command lines run through the real program (exit code and
// its one message), what a good command line yields, and the data and asset folders.
#include "app/options.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app_test_support.h"

namespace apptest {
namespace {

// Checks the command line at two levels. Refusals, help, version and window failures go through
// the real program, where exit code and output count; accepted lines and the folder lookups call
// ParseOptions, PrepareDataDir and FindAssetsDir directly. ParseOptions reads the surroundings
// from an Environment passed in, so these made-up folders stand in for the machine's own and the
// expected paths are fixed. Parsing settles the data folder's path, and PrepareDataDir creates it
// as a separate step.
app::Environment TestEnvironment() {
  app::Environment environment;
  environment.xdgDataHome = "/xdg/data";
  environment.home = "/home/tailor";
  environment.executable = "/opt/tailor/bin/tailor";
  return environment;
}

// Parses a line that must be accepted, with no error text beside the options. On a refusal it
// records the failure and returns default options, so the caller's own checks still run and no
// empty optional is read.
app::Options ParseGood(const std::vector<std::string>& rArguments,
                       const app::Environment& rEnvironment = TestEnvironment()) {
  const app::ParsedOptions parsed = app::ParseOptions(rArguments, rEnvironment);
  EXPECT_TRUE(parsed.options.has_value()) << parsed.err;
  EXPECT_EQ(parsed.err, "");
  return parsed.options.value_or(app::Options{});
}

// --- refused command lines, through the program ---

struct BadLine {
  // Also becomes the gtest case name, so it has to be unique in the table and made of letters,
  // digits or underscores.
  const char* label;
  std::vector<std::string> arguments;  // "@data" is replaced by tests/data/app, "@file" by a plain file
  const char* message;                 // the whole line on stderr, after "tailor: "; "@..." as above
};

void PrintTo(const BadLine& rCase, std::ostream* rOut) { *rOut << rCase.label; }

// Runs each table row as one program start in a scratch folder of its own, with the marks in the
// row turned into real test data paths first.
class RefusedCommandLines : public ::testing::TestWithParam<BadLine> {
 protected:
  // Replaces every mark, wherever it stands in the text. The search starts again from the front
  // after each replacement, so a value must not contain its own mark or the loop would not end.
  std::string Fill(std::string rText) const {
    for (const auto& [mark, value] : {std::pair<std::string, std::string>{"@data", TAILOR_TEST_DATA_DIR "/app"},
                                      {"@file", TAILOR_TEST_DATA_DIR "/app/frames.txt"}}) {
      for (size_t at = rText.find(mark); at != std::string::npos; at = rText.find(mark))
        rText.replace(at, mark.size(), value);
    }
    return rText;
  }
  TempFolder scratch;
};

TEST_P(RefusedCommandLines, StopWithOneMessageNamingTheOption) {
  std::vector<std::string> arguments;
  // The message goes through the same Fill below, because a refusal quotes the path just as it was
  // given.
  for (const std::string& argument : GetParam().arguments) arguments.push_back(Fill(argument));
  // No HOME and no XDG_DATA_HOME unless a case passes --data-dir: nothing may be created by a refusal.
  const ProcessResult result = RunTailor(arguments, scratch.Path(), {});
  EXPECT_EQ(result.exitCode, app::kUsageExitCode);
  // The whole of stderr is compared, so a second message or a usage text after the first one fails
  // the case.
  EXPECT_EQ(result.err, "tailor: " + Fill(GetParam().message) + "\n");
  EXPECT_EQ(result.out, "");
}

// The cases without --data-dir would also fail for want of a data folder, since the environment is
// empty. That they get their own message shows that those checks come first; NoDataFolderAtAll,
// with nothing else wrong, reaches the last one. The number cases sit at the edges of the ranges:
// 0 where 1 is the least, and a seed of 18446744073709551616, one more than the largest that fits.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedCommandLines,
    ::testing::Values(
        BadLine{"UnknownOption", {"--headless", "--bogus"}, "The following argument was not expected: --bogus"},
        BadLine{"StrayWord", {"--headless", "extra"}, "The following argument was not expected: extra"},
        BadLine{"MissingValue", {"--headless", "--data-dir"}, "--data-dir: 1 required DIR missing"},
        BadLine{"FlagWithValue", {"--headless=yes"}, "headless was given a disallowed flag override"},
        BadLine{"SizeWithoutHeight",
                {"--headless", "--size", "540"},
                "--size: expected WIDTHxHEIGHT in pixels, each from 1 to 16384 (like 540x960), got '540'"},
        BadLine{"SizeZero",
                {"--headless", "--size", "0x960"},
                "--size: expected WIDTHxHEIGHT in pixels, each from 1 to 16384 (like 540x960), got '0x960'"},
        BadLine{"SizeThreeParts",
                {"--headless", "--size", "540x960x2"},
                "--size: expected WIDTHxHEIGHT in pixels, each from 1 to 16384 (like 540x960), got '540x960x2'"},
        BadLine{"SizeHuge",
                {"--headless", "--size", "99999x960"},
                "--size: expected WIDTHxHEIGHT in pixels, each from 1 to 16384 (like 540x960), got '99999x960'"},
        BadLine{"LevelsWithoutAutoplay",
                {"--headless", "--levels", "3"},
                "--levels needs --autoplay (it counts the levels the built-in player completes)"},
        BadLine{"LevelsZero",
                {"--headless", "--autoplay", "--levels", "0"},
                "--levels: expected a whole number from 1 to 1000000, got '0'"},
        BadLine{"LevelsNotANumber",
                {"--headless", "--autoplay", "--levels", "abc"},
                "--levels: expected a whole number from 1 to 1000000, got 'abc'"},
        BadLine{"StartLevelNegative",
                {"--headless", "--start-level", "-2"},
                "--start-level: expected a whole number from 0 to 1000000, got '-2'"},
        BadLine{"SeedNegative",
                {"--headless", "--seed", "-5"},
                "--seed: expected a whole number from 0 to 18446744073709551615, got '-5'"},
        BadLine{"SeedTooLarge",
                {"--headless", "--seed", "18446744073709551616"},
                "--seed: expected a whole number from 0 to 18446744073709551615, got '18446744073709551616'"},
        BadLine{"ScriptMissing",
                {"--headless", "--script", "/nonexistent/run.txt"},
                "--script /nonexistent/run.txt: no such file"},
        BadLine{"ScriptIsAFolder", {"--headless", "--script", "@data"}, "--script @data: is a folder, not a file"},
        BadLine{"AssetsMissing",
                {"--headless", "--assets", "/nonexistent/assets"},
                "--assets /nonexistent/assets: no such folder"},
        BadLine{"DataDirIsAFile", {"--headless", "--data-dir", "@file"}, "--data-dir @file: is not a folder"},
        BadLine{"TraceIsAFolder",
                {"--headless", "--data-dir", "/tmp", "--trace", "@data"},
                "--trace @data: is a folder, not a file"},
        BadLine{"ScriptAndAutoplay",
                {"--headless", "--data-dir", "/tmp", "--autoplay", "--script", "@file"},
                "--script and --autoplay both drive the input; give one of them"},
        BadLine{"FirstFrameHeadless",
                {"--headless", "--exit-after-first-frame"},
                "--exit-after-first-frame measures the window's plain start-up; it cannot go with --headless"},
        BadLine{"FirstFrameScripted",
                {"--exit-after-first-frame", "--script", "@file"},
                "--exit-after-first-frame measures the window's plain start-up; it cannot go with --script"},
        BadLine{"FirstFrameAutoplay",
                {"--autoplay", "--exit-after-first-frame"},
                "--exit-after-first-frame measures the window's plain start-up; it cannot go with --autoplay"},
        BadLine{"FirstFrameWithValue",
                {"--exit-after-first-frame=1"},
                "exit-after-first-frame was given a disallowed flag override"},
        BadLine{"NoDataFolderAtAll",
                {"--headless"},
                "no data folder: neither XDG_DATA_HOME nor HOME is set; pass --data-dir DIR"}),
    [](const auto& rInfo) { return std::string(rInfo.param.label); });

TEST(CommandLine, HelpAndVersionPrintToStdoutAndExitZero) {
  TempFolder scratch;
  const ProcessResult help = RunTailor({"--help"}, scratch.Path());
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.err, "");
  // A new option has to be added to this list by hand, or its absence from the help text goes
  // unnoticed.
  for (const char* option : {"--headless", "--data-dir", "--assets", "--trace", "--script", "--autoplay", "--levels",
                             "--start-level", "--seed", "--size", "--exit-after-first-frame", "--help", "--version"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  // Given together with another option, --version still only prints and exits; stdout holds that
  // one line and nothing from a run.
  const ProcessResult version = RunTailor({"--version", "--headless"}, scratch.Path());
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, std::string("tailor ") + app::kVersion + "\n");
  EXPECT_EQ(version.err, "");
}

// Without --headless the game wants a window; when none can be made (here: SDL is told to use a video
// driver that does not exist), it says so and fails.
TEST(CommandLine, WithoutHeadlessAWindowThatCannotOpenIsSaid) {
  TempFolder scratch;
  // The assets and the data folder are both given and usable, so the window is the only thing left
  // that can fail.
  const ProcessResult result =
      RunTailor({"--assets", TAILOR_ASSETS_DIR, "--data-dir", (scratch / "data").string(), "--seed", "1"},
                scratch.Path(), {"HOME=/nonexistent-home", "SDL_VIDEODRIVER=no-such-driver"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "tailor: no game window: cannot start SDL video: no-such-driver not available\n");
}

TEST(CommandLine, WithoutADisplayTheWindowRunSaysSoInsteadOfRunningUnseen) {
  TempFolder scratch;
  // SDL's offscreen driver starts without a display, so here video start-up succeeds, unlike with
  // the unknown driver above. The program has to notice by itself that nobody could see the
  // window.
  const ProcessResult result =
      RunTailor({"--assets", TAILOR_ASSETS_DIR, "--data-dir", (scratch / "data").string(), "--seed", "1"},
                scratch.Path(), {"HOME=/nonexistent-home", "SDL_VIDEODRIVER=offscreen"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("tailor: no game window: there is no display to show the window on (video driver "
                            "'offscreen'); use --headless"),
            std::string::npos)
      << result.err;
}

// --- what a good command line yields ---

TEST(CommandLine, DefaultsAreThoseOfTheTable) {
  const app::Options options = ParseGood({"--headless"});
  EXPECT_TRUE(options.headless);
  EXPECT_EQ(options.width, 540);
  EXPECT_EQ(options.height, 960);
  // The path is the test environment's XDG folder with tailor-shop added; parsing alone does not
  // create it.
  EXPECT_EQ(options.dataDir, "/xdg/data/tailor-shop");
  // One check for all the optional values: a single one that is set without being asked for makes
  // it fail.
  EXPECT_FALSE(options.assets || options.trace || options.script || options.levels || options.startLevel ||
               options.seed);
  EXPECT_FALSE(options.autoplay);
  EXPECT_FALSE(options.exitAfterFirstFrame);
  EXPECT_EQ(options.executable, "/opt/tailor/bin/tailor");
}

TEST(CommandLine, EveryValueIsRead) {
  TempFolder folder;
  // The script has to exist before parsing, which refuses a missing one. The data folder and the
  // trace file named below do not exist yet and are accepted all the same.
  WriteFile(folder / "run.txt", "quit\n");
  // Takes values from the edges: 0 is the lowest start level, the seed is the largest one allowed,
  // and the size is written with a capital X, which counts like the small one.
  const app::Options options = ParseGood(
      {"--headless", "--data-dir", (folder / "data").string(), "--assets", folder.Path().string(), "--trace",
       (folder / "t.jsonl").string(), "--start-level", "0", "--seed", "18446744073709551615", "--size", "1080X1920"});
  EXPECT_EQ(options.dataDir, folder / "data");
  EXPECT_EQ(options.assets, folder.Path());
  EXPECT_EQ(options.trace, folder / "t.jsonl");
  EXPECT_EQ(options.startLevel, 0);
  EXPECT_EQ(options.seed, 18446744073709551615ull);
  EXPECT_EQ(options.width, 1080);
  EXPECT_EQ(options.height, 1920);

  // Autoplay and script are parsed on separate lines because the two together are refused.
  const app::Options autoplay = ParseGood({"--autoplay", "--levels", "5"});
  EXPECT_TRUE(autoplay.autoplay);
  EXPECT_EQ(autoplay.levels, 5);
  const app::Options scripted = ParseGood({"--script", (folder / "run.txt").string()});
  EXPECT_EQ(scripted.script, folder / "run.txt");

  // The start-up clock is the environment's, made when the program started.
  app::Environment environment = TestEnvironment();
  // A fixed time that a fresh clock reading would not give, so the comparison below fails if
  // parsing takes the time itself instead of passing this one on.
  environment.started = std::chrono::steady_clock::time_point(std::chrono::milliseconds(1234));
  // Given without --headless, which is refused beside this option.
  const app::Options firstFrame = ParseGood({"--exit-after-first-frame", "--size", "360x640"}, environment);
  EXPECT_TRUE(firstFrame.exitAfterFirstFrame);
  EXPECT_EQ(firstFrame.started, environment.started);
}

TEST(CommandLine, DataFolderFollowsTheXdgRules) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* folder;
  };
  // An empty XDG_DATA_HOME counts as unset, so the second row falls back to .local/share below
  // HOME, just as the relative path in the third row does.
  const Case cases[] = {
      {"/xdg/data", "/home/tailor", "/xdg/data/tailor-shop"},
      {"", "/home/tailor", "/home/tailor/.local/share/tailor-shop"},
      // A relative XDG_DATA_HOME is invalid and ignored.
      {"relative/data", "/home/tailor", "/home/tailor/.local/share/tailor-shop"},
  };
  for (const Case& c : cases) {
    app::Environment environment = TestEnvironment();
    environment.xdgDataHome = c.xdg;
    environment.home = c.home;
    EXPECT_EQ(ParseGood({"--headless"}, environment).dataDir, c.folder) << c.xdg;
  }
}

TEST(DataFolder, IsCreatedWhenMissingAndANamedReasonWhenItCannotBe) {
  TempFolder folder;
  app::Options options;
  // Neither a nor a/b exists, so the parents have to be created as well.
  options.dataDir = folder / "a/b/tailor-shop";
  // An empty string means success; anything else is the message to show.
  EXPECT_EQ(app::PrepareDataDir(options), "");
  EXPECT_TRUE(std::filesystem::is_directory(options.dataDir));
  EXPECT_EQ(app::PrepareDataDir(options), "");  // already there

  // A plain file where a parent folder should be makes the creation fail for every user, whereas a
  // folder without write permission would not stop root.
  WriteFile(folder / "file", "x");
  options.dataDir = folder / "file/tailor-shop";
  const std::string error = app::PrepareDataDir(options);
  // Only the start is compared, since the system's own reason follows the last colon.
  EXPECT_EQ(error.rfind("data folder " + options.dataDir.string() + ": cannot create it: ", 0), 0u) << error;
}

// --- the asset folder beside the program ---

// Where the program looks for its assets, as one table: the folders each case makes (those ending in
// "assets" get a Project.json; others are plain folders), the program's place, and what is found.
// "@source" stands for the source tree's assets that the build names.
TEST(AssetsLookup, FindsTheFirstFolderWithAProjectInOrder) {
  // One row of the lookup table. Apart from "@source", paths are relative to a temporary root made
  // anew for each row, so the folders of one row cannot be found by the next.
  struct Case {
    const char* label;
    std::vector<std::string> assets;   // folders made with a Project.json
    std::vector<std::string> folders;  // folders made empty
    const char* program;
    // Whether the options keep the source tree's assets as a fallback.
    bool sourceFallback;
    const char* option;  // --assets, or nullptr
    const char* found;   // "" when nothing is found
  };
  // The rows cover the places one by one. With the program at build/release/src/tailor, for
  // instance, the assets lie three folders above the one that holds it, so the search has to
  // climb. In the row named last resort, both the folder beside the program and the source tree
  // would do, and the nearer one must win.
  const std::vector<Case> cases = {
      {"the folder beside the program wins", {"bin/assets", "assets"}, {}, "bin/tailor", false, nullptr, "bin/assets"},
      {"the installed share folder", {"share/tailor-shop/assets"}, {}, "bin/tailor", false, nullptr, "share/tailor-shop/assets"},
      {"the source tree above a build folder inside it", {"assets"}, {"build/release/src"}, "build/release/src/tailor", false, nullptr, "assets"},
      {"a folder without Project.json does not count", {}, {"bin/assets"}, "bin/tailor", false, nullptr, ""},
      {"a build outside the source tree falls back to the source", {}, {}, "elsewhere/build/src/tailor", true, nullptr, "@source"},
      {"the source is the last resort", {"elsewhere/build/src/assets"}, {}, "elsewhere/build/src/tailor", true, nullptr, "elsewhere/build/src/assets"},
      {"the --assets option wins", {"bin/assets"}, {}, "bin/tailor", false, "mine", "mine"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder root;
    for (const std::string& folder : c.assets) {
      std::filesystem::create_directories(root / folder);
      // An empty object is enough, because the lookup asks for the file's presence and these rows
      // never load a project.
      WriteFile(root / folder / "Project.json", "{}");
    }
    for (const std::string& folder : c.folders) std::filesystem::create_directories(root / folder);
    app::Options options;
    options.executable = root / c.program;
    // Default options already name the source tree's assets. Left in place, they would be found in
    // the row that expects nothing.
    if (!c.sourceFallback) options.sourceAssets.clear();
    // The folder "mine" is never created: the lookup returns the option as given, and it is
    // ParseOptions that refuses a missing --assets folder.
    if (c.option != nullptr) options.assets = root / c.option;
    std::string error;
    const std::filesystem::path found = app::FindAssetsDir(options, error);
    // The two special values are sorted out first; what remains is a path below this row's root.
    if (std::string(c.found) == "@source") {
      // Paths compare element by element as text, so the build's path is brought to normal form,
      // without "." or "..", to match the result.
      EXPECT_EQ(found, std::filesystem::path(TAILOR_ASSETS_DIR).lexically_normal()) << error;
    } else if (*c.found == '\0') {
      EXPECT_EQ(found, "");
      // The message has to list the places tried, starting with the folder beside the program, and
      // then name the option that helps.
      EXPECT_NE(error.find("no asset folder found (looked for Project.json in " + (root / "bin/assets").string()),
                std::string::npos)
          << error;
      EXPECT_NE(error.find("pass --assets DIR"), std::string::npos);
    } else {
      EXPECT_EQ(found, root / c.found) << error;
    }
  }
}

}  // namespace
}  // namespace apptest
