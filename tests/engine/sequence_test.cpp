// Timed sequences: waits on game time, leftover time across long frames, time scale 0, zero waits,
// owners dying while a sequence is suspended, failures.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "world_fixture.h"

namespace enginetest {
namespace {

class Holder final : public eng::Component {};

eng::Sequence RecordWaits(eng::World* rWorld, float rSeconds, int rCount, std::vector<int64_t>* rFrames) {
  for (int i = 0; i < rCount; ++i) {
    co_await eng::Wait(rSeconds);
    rFrames->push_back(rWorld->GetTime().frameCount);
  }
}

struct WaitCase {
  float wait;
  float frame;
  int count;
};

class SequenceWaits : public WorldTest, public ::testing::WithParamInterface<WaitCase> {};

// The k-th wait ends at start + k * wait (leftover time carries), and resumes in the first frame
// whose game time reaches that point; one long frame runs every step that fell inside it, in order.
TEST_P(SequenceWaits, ResumeInFirstFrameAtOrAfterEachDeadline) {
  const WaitCase c = GetParam();
  std::vector<int64_t> frames;
  auto& owner = world.CreateObject("o").AddComponent<Holder>();
  owner.StartSequence(RecordWaits(&world, c.wait, c.count, &frames));

  std::vector<int64_t> expected;
  double deadline = 0.0;
  double now = 0.0;
  int64_t frame = 0;
  for (int k = 0; k < c.count; ++k) {
    deadline += static_cast<double>(c.wait);
    while (now < deadline) {
      now += static_cast<double>(c.frame);
      ++frame;
    }
    expected.push_back(frame);
  }
  for (int64_t i = 0; i < frame; ++i) world.RunFrame(c.frame);
  EXPECT_EQ(frames, expected);
  EXPECT_EQ(world.Sequences().RunningCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sequences, SequenceWaits,
                         ::testing::Values(WaitCase{0.1f, 1.0f / 60.0f, 5}, WaitCase{0.05f, 0.25f, 8},
                                           WaitCase{0.3f, 0.1f, 4}, WaitCase{0.02f, 0.25f, 30},
                                           WaitCase{1.0f, 1.0f / 30.0f, 2}));

TEST_F(WorldTest, ZeroWaitResumesNextFrameEvenWhenTimeIsStopped) {
  std::vector<int64_t> zero;
  std::vector<int64_t> timed;
  auto& owner = world.CreateObject("o").AddComponent<Holder>();
  world.GetTime().timeScale = 0.0f;
  owner.StartSequence(RecordWaits(&world, 0.0f, 3, &zero));
  owner.StartSequence(RecordWaits(&world, 0.1f, 1, &timed));
  Frames(30);
  EXPECT_EQ(zero, (std::vector<int64_t>{1, 2, 3}));
  EXPECT_TRUE(timed.empty());  // game time stands still at scale 0
  world.GetTime().timeScale = 1.0f;
  Frames(6);
  EXPECT_EQ(timed, (std::vector<int64_t>{36}));
}

struct DropFlag {
  bool* dropped;
  ~DropFlag() { *dropped = true; }
};

eng::Sequence TouchOwnerAfterWait(Holder* rSelf, bool* rDropped, int* rTouched) {
  DropFlag flag{rDropped};
  co_await eng::Wait(0.5f);
  // Resuming here after the owner died would read freed memory (caught by the address sanitiser).
  *rTouched += static_cast<int>(rSelf->Owner().Name().size());
}

TEST_F(WorldTest, SequenceOfDestroyedOwnerIsNeverResumed) {
  bool dropped = false;
  int touched = 0;
  auto& owner = world.CreateObject("owner").AddComponent<Holder>();
  owner.StartSequence(TouchOwnerAfterWait(&owner, &dropped, &touched));
  Frames(5);
  world.Destroy(owner.Owner());
  Frame();
  EXPECT_TRUE(dropped);  // the coroutine frame was destroyed with its owner
  Frames(60);
  EXPECT_EQ(touched, 0);
  EXPECT_EQ(world.Sequences().RunningCount(), 0);
}

eng::Sequence FailAfterOneFrame() {
  co_await eng::Wait(0.0f);
  throw std::runtime_error("cloth table missing");
}

TEST_F(WorldTest, FailureInSequenceIsLoggedWithItsOwner) {
  auto& owner = world.CreateObject("Tailor").AddComponent<Holder>();
  owner.StartSequence(FailAfterOneFrame());
  Frames(2);
  ASSERT_EQ(log.Count(eng::ELogLevel::Error), 1);
  EXPECT_EQ(log.Lines()[0].message, "a timed sequence failed: cloth table missing");
  EXPECT_EQ(log.Lines()[0].context, "Tailor");
  EXPECT_EQ(world.Sequences().RunningCount(), 0);
}

eng::Sequence StopSelf(eng::World* rWorld, eng::SequenceHandle* rSelf, int* rSteps) {
  ++*rSteps;
  co_await eng::Wait(0.0f);
  ++*rSteps;
  rWorld->Sequences().Stop(*rSelf);
  co_await eng::Wait(0.0f);
  ++*rSteps;  // never reached
}

eng::Sequence StartAnother(Holder* rOwner, std::vector<int64_t>* rFrames) {
  co_await eng::Wait(0.0f);
  rOwner->StartSequence(RecordWaits(&rOwner->GetWorld(), 0.0f, 1, rFrames));
}

TEST_F(WorldTest, StoppingAndStartingFromInsideASequence) {
  auto& owner = world.CreateObject("o").AddComponent<Holder>();
  int steps = 0;
  eng::SequenceHandle self;
  self = owner.StartSequence(StopSelf(&world, &self, &steps));
  EXPECT_TRUE(world.Sequences().IsRunning(self));
  std::vector<int64_t> frames;
  owner.StartSequence(StartAnother(&owner, &frames));
  Frames(4);
  EXPECT_EQ(steps, 2);
  EXPECT_FALSE(world.Sequences().IsRunning(self));
  // Started during frame 1's pass; its zero wait resumes in frame 2.
  EXPECT_EQ(frames, (std::vector<int64_t>{2}));
  EXPECT_EQ(world.Sequences().RunningCount(), 0);
}

eng::Sequence StopEverythingOn(Holder* rOwner, int* rSteps) {
  ++*rSteps;
  rOwner->StopAllSequences();  // includes the sequence that started this one, still on the stack
  co_await eng::Wait(0.0f);
  ++*rSteps;  // stopped along with the others
}

eng::Sequence StartAStopper(Holder* rOwner, int* rSteps) {
  rOwner->StartSequence(StopEverythingOn(rOwner, rSteps));
  ++*rSteps;  // the starter runs on to its next wait, then is dropped
  co_await eng::Wait(0.0f);
  ++*rSteps;  // never reached
}

TEST_F(WorldTest, ASequenceStoppedByOneItStartedFinishesItsStepAndEnds) {
  auto& owner = world.CreateObject("o").AddComponent<Holder>();
  int steps = 0;
  owner.StartSequence(StartAStopper(&owner, &steps));
  EXPECT_EQ(steps, 2);
  Frames(3);
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(world.Sequences().RunningCount(), 0);
}

TEST_F(WorldTest, SequenceEndingAtOnceLeavesNothingRunning) {
  auto& owner = world.CreateObject("o").AddComponent<Holder>();
  std::vector<int64_t> frames;
  const eng::SequenceHandle handle = owner.StartSequence(RecordWaits(&world, 0.1f, 0, &frames));
  EXPECT_FALSE(handle);
  EXPECT_EQ(world.Sequences().RunningCount(), 0);
}

}  // namespace
}  // namespace enginetest
