// Scene singletons: first instance wins, a newcomer destroys its own object, a destroyed instance
// is replaced by the next one.
#include <gtest/gtest.h>

#include "game_flow/singleton_mono.h"
#include "world_fixture.h"

namespace {

// Two empty component types give the tests separate singletons to create, destroy and replace in a
// test world. One test follows which instance holds the slot across frames; the other attaches a
// detached object to see whether it becomes persistent.
class TestManager final : public Singleton_Mono<TestManager> {};
class OtherManager final : public Singleton_Mono<OtherManager> {};

using SingletonTest = enginetest::WorldTest;

TEST_F(SingletonTest, FirstLiveInstanceWinsAndNewcomersDestroyThemselves) {
  auto& first = world.CreateObject("first").AddComponent<TestManager>();
  EXPECT_EQ(TestManager::Instance(), &first);
  auto& second = world.CreateObject("second");
  second.AddComponent<TestManager>();
  // A Ref can still be tested once the object is gone, while the plain reference must not be used
  // after the next frame.
  eng::Ref<eng::SceneObject> secondRef = &second;
  auto& other = world.CreateObject("other").AddComponent<OtherManager>();  // a different type is independent
  Frame();
  EXPECT_FALSE(secondRef);
  EXPECT_EQ(TestManager::Instance(), &first);
  EXPECT_EQ(OtherManager::Instance(), &other);

  world.Destroy(first.Owner());
  Frame();
  EXPECT_EQ(TestManager::Instance(), nullptr);
  auto& third = world.CreateObject("third").AddComponent<TestManager>();
  EXPECT_EQ(TestManager::Instance(), &third);
}

TEST_F(SingletonTest, DontDestroyMakesTheObjectPersistent) {
  auto object = world.CreateDetached("kept");
  auto& manager = object->AddComponent<OtherManager>();
  // Set while the object is still detached, so the flag already holds when Attach brings it into
  // the world.
  manager.DontDestroy = true;
  auto& live = world.Attach(std::move(object));
  EXPECT_TRUE(live.IsPersistent());
}

}  // namespace
