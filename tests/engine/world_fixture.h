// A headless world for tests: a World, its frame driver and a log capture (console muted).
#pragma once

#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/platform/headless/headless_driver.h"
#include "engine/world.h"

namespace enginetest {

class WorldTest : public ::testing::Test {
 protected:
  WorldTest() : driver(world) { eng::Log::SetConsoleEnabled(false); }

  void Frames(int rCount) { driver.Frames(rCount); }
  void Frame() { driver.Frame(); }

  eng::World world;
  eng::HeadlessDriver driver;
  eng::LogCapture log;
};

}  // namespace enginetest
