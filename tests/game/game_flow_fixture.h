// The whole game in a headless World for tests: the shipped assets, an in-memory preferences store,
// analytics in a temporary folder, and a recorder of the trace events the game emits.
#pragma once

#include "game_types.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/prefs/prefs_store.h"
#include "engine/trace.h"
#include "scratch_folder.h"
#include "game_flow/game_manager.h"
#include "game_flow/game_services.h"
#include "world_fixture.h"

namespace gametest {

struct TraceEvent {
  std::string event;
  nlohmann::json fields;
  int64_t frame;
};

class GameFlowTest : public enginetest::WorldTest {
 protected:
  GameFlowTest() {
    mTraceToken = eng::Trace::AddListener([this](std::string_view rEvent, const nlohmann::json& rFields) {
      events.push_back({std::string(rEvent), rFields, world.GetTime().frameCount});
    });
    world.AddSceneLoadedListener([this](const std::string& rScene) {
      events.push_back({"scene_loaded", {{"scene", rScene}}, world.GetTime().frameCount});
    });
  }
  ~GameFlowTest() override {
    services.reset();
    GameManager::SetStartLevelOverride(std::nullopt);
    eng::Trace::RemoveListener(mTraceToken);
  }

  // Builds the game and runs frames until the shop scene has loaded.
  void StartGame() {
    gametest::RegisterGameTypes();
    services = GameServices::Create(world, assets, prefs, mDataDir.Path());
    ASSERT_NE(services, nullptr);
    ASSERT_TRUE(services->Boot());
    ASSERT_TRUE(RunUntil("scene_loaded", "scene", "HomeScene"));
  }

  // Runs frames until the event (with the field value, when given) has been recorded since the call.
  bool RunUntil(const std::string& rEvent, const std::string& rField = "", const std::string& rValue = "",
                int rMaxFrames = 600) {
    const size_t from = events.size();
    for (int i = 0; i < rMaxFrames; ++i) {
      Frame();
      for (size_t k = from; k < events.size(); ++k) {
        if (events[k].event != rEvent) continue;
        if (rField.empty() || (events[k].fields.contains(rField) && events[k].fields[rField] == rValue)) return true;
      }
    }
    return false;
  }

  int Count(const std::string& rEvent, const std::string& rField = "", const std::string& rValue = "") const {
    int count = 0;
    for (const TraceEvent& e : events) {
      if (e.event == rEvent && (rField.empty() || (e.fields.contains(rField) && e.fields[rField] == rValue))) ++count;
    }
    return count;
  }

  std::vector<nlohmann::json> AnalyticsLines() const {
    std::vector<nlohmann::json> lines;
    std::ifstream file(mDataDir / "analytics.jsonl");
    std::string line;
    while (std::getline(file, line)) lines.push_back(nlohmann::json::parse(line));
    return lines;
  }

  eng::MemoryPrefsStore prefs;
  std::filesystem::path assets = TAILOR_ASSETS_DIR;  // the shipped assets, or a test's changed copy
  std::unique_ptr<GameServices> services;
  std::vector<TraceEvent> events;

 private:
  testsupport::TempFolder mDataDir{"tailor-game"};
  int mTraceToken = 0;
};

}  // namespace gametest
