// A headless World with the script runner's surroundings: its frame driver, a social SDK of its own,
// a log capture, and components that emit trace events at set game times or record the pointer.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

#include "app/script.h"
#include "app/script_runner.h"
#include "engine/component.h"
#include "engine/log.h"
#include "engine/platform/headless/headless_driver.h"
#include "engine/trace.h"
#include "engine/world.h"
#include "sdk/social.h"

namespace apptest {

// Emits one trace event once rSeconds of game time have passed (0: in its first frame).
class EmitAt final : public eng::Component {
 public:
  EmitAt(double rSeconds, std::string rEvent, nlohmann::json rFields)
      : mSeconds(rSeconds), mEvent(std::move(rEvent)), mFields(std::move(rFields)) {}
  int64_t emittedInFrame = -1;

 protected:
  void OnFrame() override {
    if (emittedInFrame < 0 && GetWorld().GetTime().time >= mSeconds - 1e-6) {
      emittedInFrame = GetWorld().GetTime().frameCount;
      eng::Trace::Emit(mEvent, mFields);
    }
  }

 private:
  double mSeconds;
  std::string mEvent;
  nlohmann::json mFields;
};

// Writes down the frames in which the primary pointer went down and up, and where.
class PointerRecorder final : public eng::Component {
 public:
  std::vector<int64_t> downFrames;
  std::vector<int64_t> upFrames;
  std::vector<glm::vec2> downAt;

 protected:
  void OnFrame() override {
    const eng::Input& input = GetWorld().GetInput();
    if (input.PointerDownThisFrame()) {
      downFrames.push_back(GetWorld().GetTime().frameCount);
      downAt.push_back(input.PointerPosition());
    }
    if (input.PointerUpThisFrame()) upFrames.push_back(GetWorld().GetTime().frameCount);
  }
};

class RunnerTest : public ::testing::Test {
 protected:
  RunnerTest() : driver(world) {
    eng::Log::SetConsoleEnabled(false);
    hooks.social = &social;
  }

  app::Script Parse(const std::string& rText) {
    app::ScriptParse parsed = app::ParseScript(rText, "script.txt");
    if (auto* error = std::get_if<app::ScriptError>(&parsed)) {
      ADD_FAILURE() << error->Message();
      return {};
    }
    return std::get<app::Script>(parsed);
  }

  app::ScriptOutcome Run(const std::string& rText) {
    const app::Script script = Parse(rText);
    app::ScriptRunner runner(world, driver, hooks);
    return runner.Run(script);
  }

  int64_t FrameCount() const { return world.GetTime().frameCount; }

  eng::World world;
  eng::HeadlessDriver driver;
  sdk::Social social;
  app::ScriptHooks hooks;
  eng::LogCapture log;
};

}  // namespace apptest
