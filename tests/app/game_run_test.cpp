// The real program with the shipped game: a bare headless run reaches the shop and says so; a
// broken start-up scene ends the run with the asset error and a failure instead of running forever;
// a script plays the start button through to the level scene.
#include <filesystem>

#include <gtest/gtest.h>

#include "app_test_support.h"

namespace apptest {
namespace {

// Runs the tailor program as its own process and judges it from outside, by exit code, stdout,
// stderr and the trace file. Each test has its own scratch folder for the data folder and the
// files it writes, so no saved state passes from one run to the next. The seed is 3 in every run.
class GameRun : public ::testing::Test {
 protected:
  TempFolder scratch;
};

TEST_F(GameRun, BareHeadlessRunOpensTheShopAndQuits) {
  const ProcessResult result = RunTailor({"--headless", "--seed", "3", "--assets", TAILOR_ASSETS_DIR, "--data-dir",
                                          (scratch / "data").string()},
                                         scratch.Path());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find("scene HomeScene, status Begin, day 1, coins 0, open panels: BeginPanel"),
            std::string::npos)
      << result.out;
}

TEST_F(GameRun, BrokenStartUpSceneFailsWithTheAssetError) {
  // The scene is broken in a full copy of the asset tree, so the shipped assets stay as they are
  // and the string in startSceneIndex is the only difference from a good start-up.
  const std::filesystem::path assets = scratch / "assets";
  std::filesystem::copy(TAILOR_ASSETS_DIR, assets, std::filesystem::copy_options::recursive);
  WriteFile(assets / "Scenes/Boot.json",
            R"({ "roots": [ { "name": "GameManager", "components": [ { "type": "GameManager", "startSceneIndex": "x" } ] } ] })");
  const ProcessResult result = RunTailor(
      {"--headless", "--seed", "3", "--assets", assets.string(), "--data-dir", (scratch / "data").string()}, scratch.Path());
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("Scenes/Boot.json: /roots/0/components/0/startSceneIndex: expected an integer, got a string"),
            std::string::npos)
      << result.err;
  // The asset error alone does not end the wait for the shop; the limit of 600 frames does.
  EXPECT_NE(result.err.find("the shop scene did not load within 600 frames of start-up"), std::string::npos);
}

TEST_F(GameRun, ScriptPressesStartAndTheLevelLoads) {
  // The waits fix the order: the button is pressed only once BeginPanel is open, and quit comes
  // only after scene 1 and GamingPanel.
  WriteFile(scratch / "play.txt",
            "wait-until view_opened table=BeginPanel timeout 5\n"
            "press-ui BeginPanel/StartPanel/StartBtn\n"
            "wait-until scene_loaded scene=1 timeout 5\n"
            "wait-until view_opened table=GamingPanel timeout 5\n"
            "quit\n");
  const ProcessResult result =
      RunTailor({"--headless", "--seed", "3", "--assets", TAILOR_ASSETS_DIR, "--data-dir", (scratch / "data").string(),
                 "--script", (scratch / "play.txt").string(), "--trace", (scratch / "trace.jsonl").string()},
                scratch.Path());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // Counted rather than flagged, so a click or a level start traced twice fails too.
  int clicks = 0;
  int analytics = 0;
  for (const nlohmann::json& line : ReadTrace(scratch / "trace.jsonl")) {
    if (line["event"] == "click" && line["path"] == "BeginPanel/StartPanel/StartBtn") ++clicks;
    if (line["event"] == "analytics" && line["name"] == "Level_1" && line["status"] == "start") ++analytics;
  }
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(analytics, 1);
}

}  // namespace
}  // namespace apptest
