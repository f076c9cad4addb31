// The live counts a long session compares at every return to the shop: they follow what the World
// really holds (objects at every depth and in the persistent set, their components, running tweens
// and the records they keep, timed sequences) and fall back once a scene, a tween or a sequence ends.
#include <gtest/gtest.h>

#include "engine/live_counts.h"
#include "engine/tween/tween_system.h"
#include "world_fixture.h"

namespace enginetest {
namespace {

class Marker final : public eng::Component {};
class Other final : public eng::Component {};

eng::Sequence WaitTwice(float rSeconds) {
  co_await eng::Wait(rSeconds);
  co_await eng::Wait(rSeconds);
}

using LiveCountsTest = WorldTest;

TEST_F(LiveCountsTest, CountsObjectsAtEveryDepthAndTheirComponents) {
  EXPECT_EQ(eng::CountLive(world), eng::LiveCounts{});
  eng::SceneObject& shop = world.CreateObject("Shop");
  shop.AddComponent<Marker>();
  eng::SceneObject& counter = world.CreateObject("Counter", &shop);
  counter.AddComponent<Marker>();
  counter.AddComponent<Other>();
  eng::SceneObject& drawer = world.CreateObject("Drawer", &counter);
  drawer.SetActive(false);  // inactive objects and their components are still held
  drawer.AddComponent<Other>();
  eng::SceneObject& canvas = world.CreateObject("Canvas");
  world.MarkPersistent(canvas);

  eng::LiveCounts counts = eng::CountLive(world);
  EXPECT_EQ(counts.objects, 4);
  EXPECT_EQ(counts.components, 4);

  // Destruction is requested now and done at the end of the frame: until then the objects are held.
  world.Destroy(counter);
  EXPECT_EQ(eng::CountLive(world).objects, 4);
  Frame();
  counts = eng::CountLive(world);
  EXPECT_EQ(counts.objects, 2);
  EXPECT_EQ(counts.components, 1);
}

TEST_F(LiveCountsTest, AnObjectLeftBehindByEachSceneShowsAsGrowth) {
  // Two "levels" built and torn down the same way leave the same counts; one that forgets a
  // persistent helper object does not.
  const auto playLevel = [&](bool rLeak) {
    eng::SceneObject& level = world.CreateObject("Level");
    world.CreateObject("Roll", &level).AddComponent<Marker>();
    if (rLeak) world.MarkPersistent(world.CreateObject("Effect"));
    world.Destroy(level);
    Frame();
    return eng::CountLive(world);
  };
  const eng::LiveCounts first = playLevel(false);
  EXPECT_EQ(playLevel(false), first);
  const eng::LiveCounts leaked = playLevel(true);
  EXPECT_EQ(leaked.objects, first.objects + 1);
  EXPECT_NE(leaked, first);
}

struct TweenCountCase {
  const char* name;
  int loops;          // 1: a one-shot tween; -1: endless
  bool destroyTarget; // the target goes after 10 frames
  int frames;         // frames run in all
  int tweens;         // then: running tweens
  int records;        // then: records held
};

class LiveTweenCounts : public WorldTest, public ::testing::WithParamInterface<TweenCountCase> {};

TEST_P(LiveTweenCounts, FollowTheTweensLife) {
  const TweenCountCase c = GetParam();
  eng::SceneObject& coin = world.CreateObject("Coin");
  eng::TweenMove(coin, {0.0f, 1.0f, 0.0f}, 0.5f).SetLoops(c.loops, eng::ELoop::Yoyo);
  EXPECT_EQ(eng::CountLive(world).tweens, 1);
  EXPECT_EQ(eng::CountLive(world).tweenRecords, 1);
  for (int frame = 0; frame < c.frames; ++frame) {
    if (frame == 10 && c.destroyTarget) world.Destroy(coin);
    Frame();
  }
  const eng::LiveCounts counts = eng::CountLive(world);
  EXPECT_EQ(counts.tweens, c.tweens);
  EXPECT_EQ(counts.tweenRecords, c.records);
}

INSTANTIATE_TEST_SUITE_P(
    LiveCounts, LiveTweenCounts,
    ::testing::Values(TweenCountCase{"OneShotRunning", 1, false, 10, 1, 1},
                      TweenCountCase{"OneShotFinished", 1, false, 40, 0, 0},
                      TweenCountCase{"EndlessKeepsRunning", -1, false, 300, 1, 1},
                      // The target goes at the end of the 11th frame, and its tween with it: nothing
                      // of an endless loop on a destroyed object is held after that frame.
                      TweenCountCase{"EndlessOnDestroyedTarget", -1, true, 11, 0, 0}),
    [](const ::testing::TestParamInfo<TweenCountCase>& rInfo) { return rInfo.param.name; });

TEST_F(LiveCountsTest, SequencesCountUntilTheyEndOrTheirOwnerGoes) {
  auto& keeper = world.CreateObject("Keeper").AddComponent<Marker>();
  eng::SceneObject& client = world.CreateObject("Client");
  auto& walker = client.AddComponent<Marker>();
  keeper.StartSequence(WaitTwice(0.25f));
  walker.StartSequence(WaitTwice(10.0f));
  EXPECT_EQ(eng::CountLive(world).sequences, 2);
  Frames(60);  // the keeper's two waits are over; the walker's first is not
  EXPECT_EQ(eng::CountLive(world).sequences, 1);
  world.Destroy(client);
  Frame();
  EXPECT_EQ(eng::CountLive(world).sequences, 0);
}

}  // namespace
}  // namespace enginetest
