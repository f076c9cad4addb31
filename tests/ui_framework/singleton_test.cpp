// The framework's find-or-create singleton component.
#include <gtest/gtest.h>

#include "ui_framework/ov_singleton_template.h"
#include "world_fixture.h"

namespace uifwtest {
namespace {

class Jukebox final : public SingletonTemplate<Jukebox> {
 public:
  static inline Jukebox* sSeenInCreation = nullptr;

 protected:
  void OnCreated() override { sSeenInCreation = Instance(); }
};

class SingletonTest : public enginetest::WorldTest {};

TEST_F(SingletonTest, FindsOrCreatesAndOutlivesNothing) {
  // Created on first use, under an object named after the type; its creation hook already sees it.
  Jukebox* created = Jukebox::Instance();
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->Owner().Name(), "Jukebox");
  EXPECT_EQ(Jukebox::sSeenInCreation, created);
  EXPECT_EQ(Jukebox::Instance(), created);

  // A destroyed instance counts as absent; an existing one in the scene is found, not duplicated.
  world.Destroy(created->Owner());
  Frame();
  Jukebox& placed = world.CreateObject("Speakers").AddComponent<Jukebox>();
  EXPECT_EQ(Jukebox::Instance(), &placed);
  EXPECT_EQ(world.Roots().size(), 1u);
}

}  // namespace
}  // namespace uifwtest
