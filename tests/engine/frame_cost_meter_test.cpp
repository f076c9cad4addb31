// The frame-cost meter the desktop window and the browser page share: each frame's World, drawing
// and present parts from the four marks, the latest frames kept in order with their scene, and the
// JSON lines tools read; a file that cannot be written is one error naming it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "engine/frame_costs/frame_cost_meter.h"
#include "file_size_limit.h"
#include "scratch_folder.h"

namespace {

using eng::FrameCost;
using eng::FrameCostMeter;

// A clock the test moves by hand (milliseconds).
struct HandClock {
  double now = 1000.0;
  std::function<double()> Function() {
    return [this] { return now; };
  }
};

// One frame whose parts take rWorld, rDraw and rPresent milliseconds.
void Frame(FrameCostMeter& rMeter, HandClock& rClock, uint64_t rFrame, const char* rScene, double rWorld, double rDraw,
           double rPresent) {
  rMeter.Start();
  rClock.now += rWorld;
  rMeter.WorldDone();
  rClock.now += rDraw;
  rMeter.Drawn();
  rClock.now += rPresent;
  rMeter.Presented(rFrame, static_cast<double>(rFrame) / 60.0, rScene);
  rClock.now += 16.0 - rWorld - rDraw - rPresent;  // the wait for the next frame is in no part
}

TEST(FrameCostMeter, EachFramesPartsComeFromItsMarks) {
  struct Case {
    const char* name;
    double world, draw, present;
  };
  const std::vector<Case> cases = {
      {"a level frame", 0.25, 1.5, 0.75},
      {"a page frame presents after its callback", 0.5, 2.0, 0.0},
      {"a frame of a still scene", 0.0, 0.125, 0.0},
  };
  for (const Case& c : cases) {
    HandClock clock;
    FrameCostMeter meter(4, clock.Function());
    Frame(meter, clock, 7, "29", c.world, c.draw, c.present);
    const FrameCost& last = meter.Last();
    EXPECT_EQ(last.frame, 7u) << c.name;
    EXPECT_DOUBLE_EQ(last.time, 7.0 / 60.0) << c.name;
    EXPECT_FLOAT_EQ(last.worldMs, static_cast<float>(c.world)) << c.name;
    EXPECT_FLOAT_EQ(last.drawMs, static_cast<float>(c.draw)) << c.name;
    EXPECT_FLOAT_EQ(last.presentMs, static_cast<float>(c.present)) << c.name;
    EXPECT_EQ(meter.SceneName(last.scene), "29") << c.name;
  }
  // A driver that draws nothing (marks Drawn right after WorldDone) has a drawing part of 0.
  HandClock clock;
  FrameCostMeter meter(4, clock.Function());
  meter.Start();
  clock.now += 2.0;
  meter.WorldDone();
  meter.Presented(1, 0.5, "HomeScene");
  EXPECT_FLOAT_EQ(meter.Last().worldMs, 2.0f);
  EXPECT_FLOAT_EQ(meter.Last().drawMs, 0.0f);
}

TEST(FrameCostMeter, KeepsTheLatestFramesOldestFirstWithTheirScenes) {
  HandClock clock;
  FrameCostMeter meter(3, clock.Function());
  const std::vector<const char*> scenes = {"HomeScene", "HomeScene", "29", "29", "HomeScene"};
  for (uint64_t frame = 1; frame <= scenes.size(); ++frame) {
    Frame(meter, clock, frame, scenes[frame - 1], 0.125 * static_cast<double>(frame), 1.0, 0.5);
  }
  const std::vector<FrameCost> kept = meter.Kept();
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(meter.KeptCount(), 3u);
  std::vector<uint64_t> frames;
  std::vector<std::string> keptScenes;
  for (const FrameCost& cost : kept) {
    frames.push_back(cost.frame);
    keptScenes.push_back(meter.SceneName(cost.scene));
  }
  EXPECT_EQ(frames, (std::vector<uint64_t>{3, 4, 5}));
  EXPECT_EQ(keptScenes, (std::vector<std::string>{"29", "29", "HomeScene"}));
  EXPECT_FLOAT_EQ(kept.front().worldMs, 0.375f);
  EXPECT_FLOAT_EQ(kept.back().worldMs, 0.625f);
  // A scene seen again keeps its index: the two HomeScene spells are one scene.
  EXPECT_EQ(kept.back().scene, 0u);
}

TEST(FrameCostMeter, WritesTheKeptFramesAsJsonLines) {
  HandClock clock;
  FrameCostMeter meter(8, clock.Function());
  Frame(meter, clock, 41, "HomeScene", 0.5, 1.25, 0.25);
  Frame(meter, clock, 42, "29", 0.75, 2.5, 0.5);
  testsupport::TempFolder folder("tailor-frame-costs");
  std::string error;
  ASSERT_TRUE(meter.WriteJsonLines(folder / "costs.jsonl", error)) << error;
  std::istringstream lines(testsupport::ReadFile(folder / "costs.jsonl"));
  std::vector<nlohmann::json> read;
  for (std::string line; std::getline(lines, line);) read.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0], (nlohmann::json{{"frame", 41}, {"time", 41.0 / 60.0}, {"scene", "HomeScene"}, {"worldMs", 0.5},
                                      {"drawMs", 1.25}, {"presentMs", 0.25}}));
  EXPECT_EQ(read[1], (nlohmann::json{{"frame", 42}, {"time", 42.0 / 60.0}, {"scene", "29"}, {"worldMs", 0.75},
                                      {"drawMs", 2.5}, {"presentMs", 0.5}}));
}

TEST(FrameCostMeter, AFileThatCannotBeWrittenIsOneErrorNamingIt) {
  HandClock clock;
  FrameCostMeter meter(7200, clock.Function());
  for (uint64_t frame = 1; frame <= 2000; ++frame) Frame(meter, clock, frame, "29", 0.5, 1.0, 0.25);
  testsupport::TempFolder folder("tailor-frame-costs");
  struct Case {
    const char* name;
    std::filesystem::path file;
    bool diskFull;
  };
  const std::vector<Case> cases = {
      {"a folder that is not there", folder / "missing" / "costs.jsonl", false},
      {"a folder in the file's place", folder.Path(), false},
      {"a disk that fills up", folder / "full.jsonl", true},
  };
  for (const Case& c : cases) {
    std::string error;
    bool written = true;
    if (c.diskFull) {
      testsupport::FileSizeLimit limit(4096);
      written = meter.WriteJsonLines(c.file, error);
    } else {
      written = meter.WriteJsonLines(c.file, error);
    }
    EXPECT_FALSE(written) << c.name;
    EXPECT_NE(error.find(c.file.string()), std::string::npos) << c.name << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.name << ": " << error;
  }
}

}  // namespace
