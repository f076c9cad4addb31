// The UI font named in the project file: fontconfig patterns with their special characters escaped,
// the installed game font found, a font that is not installed answered with one error line and the
// system sans, a project without a font, malformed fonts refused with the project, and a name that
// looks like a shell command staying a name.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/assets/asset_scene_source.h"
#include "engine/assets/project_font.h"
#include "engine/assets/resources_store.h"
#include "world_fixture.h"

namespace enginetest {
namespace {

namespace fs = std::filesystem;

// The constructor builds a small project folder and the destructor removes it, so a test only has
// to write Project.json. The Boot scene that WriteProject lists exists with no roots, which leaves
// the font as the part that differs between tests.
class ProjectFontTest : public WorldTest {
 protected:
  ProjectFontTest() {
    fs::create_directories(mFolder / "Scenes");
    std::ofstream(mFolder / "Scenes" / "Boot.json") << R"({"roots": []})";
  }
  ~ProjectFontTest() override {
    // With an error_code, remove_all reports failure instead of throwing. A throw out of a
    // destructor would end the whole test run.
    std::error_code error;
    fs::remove_all(mFolder, error);
  }
  // rFont is raw JSON, spliced in as it stands, so a test can pass malformed fonts too. "Comfortaa
  // Bold" with its quotes gives {"scenes": ["Boot"], "font": "Comfortaa Bold"}; an empty rFont
  // leaves the key out.
  void WriteProject(const std::string& rFont) {
    std::ofstream(mFolder / "Project.json") << R"({"scenes": ["Boot"])" << (rFont.empty() ? "" : ", \"font\": " + rFont) << "}";
  }
  // The choice, said as the app says it once the window is open.
  static fs::path Choose(const fs::path& rAssets) {
    const eng::UiFontChoice choice = eng::ChooseUiFont(rAssets);
    eng::LogUiFontChoice(choice);
    return choice.file;
  }
  // Messages name the project by its folder's last part, not by the full temporary path, so the
  // expected text is built the same way.
  std::string Display() const { return mFolder.filename().string() + "/Project.json"; }

  // The process id keeps test processes running side by side out of each other's folder. Tests in
  // one process share the name, so each relies on the destructor before it having cleared the
  // folder.
  fs::path mFolder = fs::path(::testing::TempDir()) / ("tailor_font_" + std::to_string(::getpid()));
};

TEST(FontPattern, EscapesWhatFontconfigReadsAsSyntax) {
  EXPECT_EQ(eng::FontPattern({"Comfortaa", "Bold"}), "Comfortaa:style=Bold");
  // Unescaped, the hyphen would start a point size and the colon would start the next property,
  // which would cut both names short.
  EXPECT_EQ(eng::FontPattern({"Noto Sans-12", "Semi:Bold"}), "Noto Sans\\-12:style=Semi\\:Bold");
  EXPECT_EQ(eng::FontPattern({"A,B=C\\D", "Regular"}), "A\\,B\\=C\\\\D:style=Regular");
}

TEST_F(ProjectFontTest, TheShippedProjectsFontIsInstalledAndChosen) {
  // This reads the real assets folder and the machine's fonts, so it fails where Comfortaa Bold is
  // not installed.
  const fs::path file = Choose(TAILOR_ASSETS_DIR);
  EXPECT_EQ(file.filename(), "Comfortaa-Bold.ttf");
  EXPECT_TRUE(fs::is_regular_file(file));
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, eng::ELogLevel::Info);
  EXPECT_EQ(log.Lines()[0].message, "UI font: Comfortaa Bold (" + file.string() + ")");
}

TEST_F(ProjectFontTest, AFontThatIsNotInstalledFallsBackWithOneErrorLine) {
  WriteProject(R"({"family": "Tailor Shop Missing Face", "style": "Bold"})");
  EXPECT_EQ(Choose(mFolder), fs::path());  // empty: the renderer's system sans
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, eng::ELogLevel::Error);
  const std::string& line = log.Lines()[0].message;
  // The nearest font differs from machine to machine, so the line is compared up to that name and
  // then searched for the text after it.
  const std::string head = Display() + ": /font: the font 'Tailor Shop Missing Face Bold' is not installed (fontconfig's nearest is '";
  EXPECT_EQ(line.substr(0, head.size()), head) << line;
  EXPECT_NE(line.find("'); the UI uses the system sans (scripts/setup installs the game's font)"), std::string::npos) << line;
}

TEST_F(ProjectFontTest, AnInstalledFamilyInAStyleItLacksIsNotInstalled) {
  // The family exists, so a match on the family alone would accept it; the style has to match as
  // well.
  WriteProject(R"({"family": "Comfortaa", "style": "Heavy Italic"})");
  EXPECT_EQ(Choose(mFolder), fs::path());
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 1);
}

TEST_F(ProjectFontTest, AProjectWithoutAFontKeepsTheSystemSans) {
  WriteProject("");
  EXPECT_EQ(Choose(mFolder), fs::path());
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].message, "UI font: " + Display() + " names none; the system sans");
}

TEST_F(ProjectFontTest, ANameIsNeverRunAsACommand) {
  const fs::path marker = mFolder / "ran";
  // The family becomes x$(touch <marker>);touch <marker>, which holds a command substitution and a
  // second command. A shell given either one would create the marker file.
  WriteProject(R"({"family": "x$(touch )" + marker.string() + R"();touch )" + marker.string() + R"(", "style": "Bold"})");
  EXPECT_EQ(Choose(mFolder), fs::path());
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 1);
}

struct BadFont {
  const char* name;
  const char* font;
  const char* error;  // after "<folder>/Project.json: "
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in BadFont's namespace.
// Without it a failure would print the struct's raw bytes.
void PrintTo(const BadFont& rCase, std::ostream* rOut) { *rOut << rCase.name; }

// ProjectFontTest is already a test fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ProjectFontRefused : public ProjectFontTest, public ::testing::WithParamInterface<BadFont> {};

TEST_P(ProjectFontRefused, TheProjectIsRefusedWithOneLineAndTheWindowKeepsItsFallback) {
  WriteProject(GetParam().font);
  eng::ResourcesStore store(world, mFolder);
  eng::AssetSceneSource scenes(store);
  EXPECT_FALSE(scenes.LoadProject());
  ASSERT_EQ(log.Count(eng::ELogLevel::Error), 1);
  EXPECT_EQ(log.Lines().back().message, Display() + ": " + GetParam().error);
  // The window's choice stays quiet about it: the project's refusal is the one line.
  EXPECT_EQ(Choose(mFolder), fs::path());
  // This counts lines of every level, so Choose may not even add an info line after the refusal.
  EXPECT_EQ(log.Lines().size(), 1u);
}

// The expected path points at the offending key where there is one, as in /font/weight, and at
// /font when the value as a whole is wrong or lacks its family. The names become test name
// suffixes, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProjectFontRefused,
    ::testing::Values(BadFont{"JustAName", R"("Comfortaa Bold")", "/font: expected a font {\"family\": ..., \"style\": ...}, got a string"},
                      BadFont{"NoFamily", R"({"style": "Bold"})", "/font: a font needs its \"family\""},
                      BadFont{"EmptyFamily", R"({"family": ""})", "/font/family: a font name cannot be empty"},
                      BadFont{"UnknownKey", R"({"family": "Comfortaa", "weight": 700})", "/font/weight: unknown key 'weight' of a font (family, style)"},
                      BadFont{"ControlCharacter", R"({"family": "Com\nfortaa"})", "/font/family: a font name cannot hold control characters"},
                      BadFont{"StyleNotText", R"({"family": "Comfortaa", "style": 700})", "/font/style: expected a string, got a number"}),
    [](const ::testing::TestParamInfo<BadFont>& rInfo) { return std::string(rInfo.param.name); });

}  // namespace
}  // namespace enginetest
