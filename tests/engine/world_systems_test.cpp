// Systems the World owns: where in the frame they run, their order, their lifetime, and which
// components the frame and physics-step walks visit.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/world_system.h"
#include "engine/platform/headless/headless_driver.h"
#include "engine/world.h"

namespace enginetest {
namespace {

using Journal = std::vector<std::string>;

// Logs the frame's hooks and stages in the order they happen.
class StageRecorder final : public eng::WorldSystem {
 public:
  StageRecorder(eng::World& rWorld, Journal& rJournal, std::string rTag, eng::FrameStageMask rStages)
      : WorldSystem(rWorld), mJournal(rJournal), mTag(std::move(rTag)), mStages(rStages) {}
  ~StageRecorder() override { mJournal.push_back(mTag + ":gone"); }

  eng::FrameStageMask Stages() const override { return mStages; }
  void RunStage(eng::EFrameStage rStage, float) override {
    static const char* const kNames[] = {"pointer", "physics", "animate", "late"};
    mJournal.push_back(mTag + ":" + kNames[static_cast<int>(rStage)]);
    if (onRun) onRun();
  }

  std::function<void()> onRun;

 private:
  Journal& mJournal;
  std::string mTag;
  eng::FrameStageMask mStages;
};

// A second system type (systems are found by type).
class OtherRecorder final : public eng::WorldSystem {
 public:
  OtherRecorder(eng::World& rWorld, Journal& rJournal) : WorldSystem(rWorld), mJournal(rJournal) {}
  eng::FrameStageMask Stages() const override { return eng::StageBit(eng::EFrameStage::Animate); }
  void RunStage(eng::EFrameStage, float) override { mJournal.push_back("other:animate"); }

 private:
  Journal& mJournal;
};

class HookNotes final : public eng::Component {
 public:
  explicit HookNotes(Journal& rJournal) : mJournal(rJournal) {}

 protected:
  void OnPhysicsStep() override { mJournal.push_back("hook:physics"); }
  void OnFrame() override { mJournal.push_back("hook:frame"); }

 private:
  Journal& mJournal;
};

class NoHooks final : public eng::Component {};

class FrameOnly final : public eng::Component {
 public:
  int frames = 0;

 protected:
  void OnFrame() override { ++frames; }
};

// The journal outlives the World, whose systems and components write to it until the end.
class WorldSystems : public ::testing::Test {
 protected:
  void Frames(int rCount) { driver.Frames(rCount); }
  void Frame() { driver.Frame(); }

  Journal journal;
  eng::World world;
  eng::HeadlessDriver driver{world};
};

constexpr eng::FrameStageMask kAll = eng::StageBit(eng::EFrameStage::Pointer) | eng::StageBit(eng::EFrameStage::PhysicsStep) |
                                     eng::StageBit(eng::EFrameStage::Animate) | eng::StageBit(eng::EFrameStage::LateFrame);

TEST_F(WorldSystems, RunInFrameOrderAroundTheHooks) {
  world.Systems().Ensure<StageRecorder>(journal, "sys", kAll);
  world.CreateObject("A").AddComponent<HookNotes>(journal);
  Frame();  // first-active; 1/60 s: no physics step yet
  journal.clear();
  Frame();  // 2/60 s > 0.02 s: one physics step
  EXPECT_EQ(journal, (Journal{"sys:pointer", "hook:physics", "sys:physics", "hook:frame", "sys:animate", "sys:late"}));
}

TEST_F(WorldSystems, OneOfEachTypeFoundByTypeRunInOrderAddedAndGoWithTheWorld) {
  {
    eng::World local;
    EXPECT_EQ(local.Systems().Get<StageRecorder>(), nullptr);
    StageRecorder& first = local.Systems().Ensure<StageRecorder>(journal, "a", eng::StageBit(eng::EFrameStage::Animate));
    // A second Ensure finds the first; its arguments are not used.
    EXPECT_EQ(&local.Systems().Ensure<StageRecorder>(journal, "b", kAll), &first);
    local.Systems().Ensure<OtherRecorder>(journal);
    EXPECT_EQ(local.Systems().Get<StageRecorder>(), &first);
    EXPECT_EQ(local.Systems().Count(), 2);
    eng::HeadlessDriver localDriver(local);
    localDriver.Frame();
    EXPECT_EQ(journal, (Journal{"a:animate", "other:animate"}));
    journal.clear();
  }
  EXPECT_EQ(journal, (Journal{"a:gone"}));
}

TEST_F(WorldSystems, SystemAddedDuringAStageRunsFromThatStagesNextPass) {
  StageRecorder& first = world.Systems().Ensure<StageRecorder>(journal, "first", eng::StageBit(eng::EFrameStage::Animate));
  first.onRun = [&] { world.Systems().Ensure<OtherRecorder>(journal); };
  Frame();
  EXPECT_EQ(journal, (Journal{"first:animate"}));
  journal.clear();
  Frame();
  EXPECT_EQ(journal, (Journal{"first:animate", "other:animate"}));
}

TEST_F(WorldSystems, ComponentsWithoutFrameOrPhysicsHooksLeaveThoseWalks) {
  for (int i = 0; i < 5; ++i) world.CreateObject("Plain" + std::to_string(i)).AddComponent<NoHooks>();
  FrameOnly& ticking = world.CreateObject("Ticking").AddComponent<FrameOnly>();
  world.CreateObject("Both").AddComponent<HookNotes>(journal);
  EXPECT_EQ(world.FrameListSize(), 7);
  Frames(3);  // visits each once, then keeps only the real hooks
  EXPECT_EQ(world.LiveComponentCount(), 7);
  EXPECT_EQ(world.FrameListSize(), 2);
  EXPECT_EQ(world.PhysicsListSize(), 1);
  const int before = ticking.frames;
  Frames(4);
  EXPECT_EQ(ticking.frames, before + 4);

  // An inactive object with a frame hook stays listed (it ticks again once active).
  ticking.Owner().SetActive(false);
  Frames(2);
  EXPECT_EQ(world.FrameListSize(), 2);
  ticking.Owner().SetActive(true);
  Frame();
  EXPECT_EQ(ticking.frames, before + 5);

  world.Destroy(ticking.Owner());
  Frame();
  EXPECT_EQ(world.FrameListSize(), 1);
}

}  // namespace
}  // namespace enginetest
