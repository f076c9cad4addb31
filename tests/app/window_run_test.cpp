// The windowed run end to end: the real `tailor` under a virtual X screen (xvfb-run) plays a script
// up to the begin panel and takes a screenshot, which must be a real picture of the window.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "virtual_screen.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

namespace {

using apptest::TempFolder;
using apptest::WriteFile;

using apptest::FindXvfbRun;
using apptest::RunTailorOnVirtualScreen;

TEST(WindowRun, ScriptedScreenshotOfTheBeginPanelIsARealPictureOfTheWindow) {
  const std::filesystem::path xvfbRun = FindXvfbRun();
  if (xvfbRun.empty()) GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
  TempFolder scratch;
  const std::filesystem::path picture = scratch / "begin.png";
  WriteFile(scratch / "shot.script", "wait-until view_opened table=BeginPanel timeout 5\n"
                                     "wait 0.5\n"
                                     "screenshot " + picture.string() + "\n"
                                     "quit\n");
  std::string err;
  const int exitCode = RunTailorOnVirtualScreen(
      xvfbRun,
      {"--assets", TAILOR_ASSETS_DIR, "--data-dir", (scratch / "data").string(), "--size", "360x640", "--seed", "7",
       "--script", (scratch / "shot.script").string()},
      scratch.Path(), err);
  ASSERT_EQ(exitCode, 0) << err;
  ASSERT_TRUE(std::filesystem::exists(picture)) << err;

  int width = 0;
  int height = 0;
  int channels = 0;
  std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load(picture.c_str(), &width, &height, &channels, 3),
                                                   stbi_image_free);
  ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
  EXPECT_EQ(width, 360);
  EXPECT_EQ(height, 640);
  // A drawn panel has its flat widgets plus the soft edges of glyphs: many colours, not one.
  std::set<uint32_t> colours;
  for (int i = 0; i < width * height; ++i) {
    const stbi_uc* pixel = pixels.get() + 3 * i;
    colours.insert((uint32_t{pixel[0]} << 16) | (uint32_t{pixel[1]} << 8) | pixel[2]);
  }
  EXPECT_GT(colours.size(), 16u);

  // The start button (640 x 200 canvas units, 150 above the bottom edge, centred; a third of a pixel
  // per unit at this size) sits where the layout put it: near the bottom, not mirrored to the top.
  // The point lies on its face, left of the caption: ButtonGreen's face, #1A6D36, as drawn untinted.
  const auto colourAt = [&](int rX, int rYFromTop) {
    const stbi_uc* pixel = pixels.get() + 3 * (rYFromTop * width + rX);
    return std::vector<int>{pixel[0], pixel[1], pixel[2]};
  };
  const std::vector<int> buttonGreen = {0x1A, 0x6D, 0x36};
  const std::vector<int> insideButton = colourAt(85, 557);
  for (int channel = 0; channel < 3; ++channel) EXPECT_NEAR(insideButton[channel], buttonGreen[channel], 2) << channel;
  EXPECT_NE(colourAt(85, 640 - 557), insideButton);
}

// A screenshot the file system will not take is a failed script line, not a success.
TEST(WindowRun, AScreenshotThatCannotBeWrittenStopsTheScriptWithTheReason) {
  const std::filesystem::path xvfbRun = FindXvfbRun();
  if (xvfbRun.empty()) GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
  TempFolder scratch;
  WriteFile(scratch / "shot.script", "wait-until view_opened table=BeginPanel timeout 5\n"
                                     "screenshot /dev/full\n"
                                     "quit\n");
  std::string err;
  const int exitCode = RunTailorOnVirtualScreen(
      xvfbRun,
      {"--assets", TAILOR_ASSETS_DIR, "--data-dir", (scratch / "data").string(), "--size", "180x320", "--seed", "7",
       "--script", (scratch / "shot.script").string()},
      scratch.Path(), err);
  EXPECT_EQ(exitCode, 1) << err;
  EXPECT_NE(err.find("shot.script:2: screenshot /dev/full: /dev/full: cannot write it: No space left on device"),
            std::string::npos)
      << err;
}

}  // namespace

namespace {

// Level 1 played through the real window by presses on its rolls: the spiral mid-unroll, the second
// sheet lying beside the first, and the finish, each a picture whose pixels show it.
TEST(WindowRun, ALevelPlayedThroughTheWindowSpreadsItsSheetsAndFinishes) {
  const std::filesystem::path xvfbRun = FindXvfbRun();
  if (xvfbRun.empty()) GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
  TempFolder scratch;
  WriteFile(scratch / "level.script",
            "wait-until view_opened table=BeginPanel timeout 5\n"
            "wait 2.5\n"
            "press-ui BeginPanel/StartPanel/StartBtn\n"
            "wait-until view_opened table=GamingPanel timeout 5\n"
            "wait 1\n"
            "press-object Rolls/Band\n"
            "wait 0.3\n"
            "screenshot " + (scratch / "spiral.png").string() + "\n"
            "wait-until play_state state=Normal timeout 5\n"
            "press-object Rolls/Stripes\n"
            "wait 0.7\n"  // the stripes have settled (0.6 s); the finish waits 0.5 s more

            "screenshot " + (scratch / "stacked.png").string() + "\n"
            "wait-until status status=Complete timeout 5\n"
            "screenshot " + (scratch / "finish.png").string() + "\n"
            "quit\n");
  std::string err;
  const int exitCode = RunTailorOnVirtualScreen(
      xvfbRun,
      {"--assets", TAILOR_ASSETS_DIR, "--data-dir", (scratch / "data").string(), "--size", "270x480", "--seed", "7",
       "--script", (scratch / "level.script").string()},
      scratch.Path(), err);
  ASSERT_EQ(exitCode, 0) << err;
  EXPECT_EQ(err.find("[error]"), std::string::npos) << err;
  // Level 1 is a scarf: the red knit band, then the cream knit stripes sewn on at its end. The red
  // shows as the band unrolls, then the stripes spread beside it over the paper's pattern and both
  // show; the finish closes the parcel.
  auto share = [&](const char* rFile, auto rIs) {
    int width = 0, height = 0, channels = 0;
    std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> pixels(
        stbi_load((scratch / rFile).c_str(), &width, &height, &channels, 3), &stbi_image_free);
    EXPECT_NE(pixels, nullptr) << rFile;
    if (!pixels) return 0.0;
    int count = 0;
    for (int i = 0; i < width * height; ++i) {
      const stbi_uc* p = pixels.get() + 3 * i;
      if (rIs(p[0], p[1], p[2])) ++count;
    }
    return static_cast<double>(count) / (width * height);
  };
  const auto red = [](int r, int g, int b) { return r > g + 60 && r > b + 60; };
  // The bare pattern paper (lit, about #F0DEBF); the cream knit lies on it a shade darker and ribbed.
  const auto paper = [](int r, int g, int b) { return r >= 232 && g >= 216 && b >= 184 && r - b >= 40 && r - b <= 60; };
  EXPECT_GT(share("spiral.png", red), 0.02) << "the red band shows as it unrolls";
  // The stripes' outline is about 2.6 % of the screen; the badge and the rolled roll lie on part of it.
  EXPECT_LT(share("stacked.png", paper), share("spiral.png", paper) - 0.008) << "the stripes lie spread over the paper";
  EXPECT_GT(share("stacked.png", red), 0.02) << "the band still shows beside them";
  EXPECT_TRUE(std::filesystem::exists(scratch / "finish.png"));
}

}  // namespace

namespace {

// --exit-after-first-frame: the plain window run ends right after the first frame that shows the
// shop ready (the frame after the one the shop scene loaded in), with the start-up time on stdout
// before the run's summary, and exit 0.
TEST(WindowRun, ExitAfterFirstFrameEndsOnTheShopsFirstReadyFrameWithTheStartUpTime) {
  const std::filesystem::path xvfbRun = FindXvfbRun();
  if (xvfbRun.empty()) GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
  TempFolder scratch;
  const std::filesystem::path trace = scratch / "run.jsonl";
  std::string err;
  const int exitCode = RunTailorOnVirtualScreen(
      xvfbRun,
      {"--assets", TAILOR_ASSETS_DIR, "--data-dir", (scratch / "data").string(), "--size", "270x480", "--seed", "7",
       "--trace", trace.string(), "--exit-after-first-frame"},
      scratch.Path(), err);
  ASSERT_EQ(exitCode, 0) << err;
  EXPECT_EQ(err.find("[error]"), std::string::npos) << err;

  int64_t shopFrame = -1;
  for (const nlohmann::json& line : apptest::ReadTrace(trace)) {
    if (line["event"] == "scene_loaded" && line["scene"] == "HomeScene") shopFrame = line["frame"].get<int64_t>();
  }
  ASSERT_GT(shopFrame, 0) << "the shop scene loaded";

  const std::vector<std::string> out = apptest::Lines(apptest::ReadFile(scratch / "stdout.txt"));
  ASSERT_EQ(out.size(), 2u) << apptest::ReadFile(scratch / "stdout.txt");
  const std::string prefix = "start-up: first frame of the shop presented after ";
  ASSERT_EQ(out[0].rfind(prefix, 0), 0u) << out[0];
  ASSERT_GE(out[0].size(), prefix.size() + 3);
  EXPECT_EQ(out[0].substr(out[0].size() - 3), " ms") << out[0];
  const double milliseconds = std::stod(out[0].substr(prefix.size()));
  EXPECT_GT(milliseconds, 0.0);
  // The summary: still the shop, its begin panel open, one frame after the load.
  EXPECT_NE(out[1].find("scene HomeScene, status Begin"), std::string::npos) << out[1];
  EXPECT_NE(out[1].find("open panels: BeginPanel"), std::string::npos) << out[1];
  EXPECT_NE(out[1].find("after " + std::to_string(shopFrame + 1) + " frames"), std::string::npos)
      << out[1] << " (the shop loaded in frame " << shopFrame << ")";
}

}  // namespace
