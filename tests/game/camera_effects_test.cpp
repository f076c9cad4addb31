// The camera's close-up moves (overlapping moves, a move back that was never out), the follower, and
// the reuse rules of the effect pools and the object pool.
#include <gtest/gtest.h>

#include <vector>

#include "cloth_fixture.h"
#include "cloth_gameplay/effect_manager.h"

namespace gametest {
namespace {

class CameraMoves : public ClothPlayTest {
 protected:
  // Returns a copy, so a saved position stays put while the camera moves on. BuildRig has to run
  // first, because cameraManager is null until then.
  glm::vec3 Position() const { return cameraManager->GetTransform().Position(); }
};

TEST_F(CameraMoves, FocusGlidesLinearlyToTheFocusPointInHalfASecondAndLeavesTheRotationAlone) {
  BuildRig();
  Frame();
  const glm::vec3 from = Position();
  const glm::quat rotation = cameraManager->GetTransform().Rotation();
  const glm::vec3 to = focus->GetTransform().Position();
  cameraManager->Focus();
  // At 1/60 s a frame, 15 frames are half of the 0.5 s move. From (0, 3, -0.8) to (0, 1.6, -0.43)
  // that puts the camera at (0, 2.3, -0.615).
  Frames(15);  // 0.25 s
  EXPECT_NEAR(glm::distance(Position(), glm::mix(from, to, 0.5f)), 0.0f, 1e-4f);
  Frames(15);
  EXPECT_NEAR(glm::distance(Position(), to), 0.0f, 1e-5f);
  // A quaternion and its negation are the same rotation, so the sign of the dot product is
  // dropped; 1 means nothing turned.
  EXPECT_NEAR(glm::abs(glm::dot(cameraManager->GetTransform().Rotation(), rotation)), 1.0f, 1e-6f);
}

TEST_F(CameraMoves, MovingBackWithoutFocusTakesHalfASecondAndGoesNowhere) {
  BuildRig();
  Frame();
  const glm::vec3 from = Position();
  cameraManager->CancelFocus();
  for (int i = 0; i < 30; ++i) {
    Frame();
    // Checked every frame, since a look at the end alone would miss a trip out and back.
    EXPECT_NEAR(glm::distance(Position(), from), 0.0f, 1e-6f);
  }
}

TEST_F(CameraMoves, OverlappingMovesBothRunAndTheOneStartedLastDecidesWhereTheCameraEnds) {
  BuildRig();
  Frame();
  const glm::vec3 home = Position();
  const glm::vec3 close = focus->GetTransform().Position();
  cameraManager->Focus();
  Frames(12);  // 0.2 s into the close-up
  const glm::vec3 turnedAt = Position();
  cameraManager->CancelFocus();  // from where it stands, back home over 0.5 s
  Frames(6);
  // 6 frames are 0.1 s of 0.5 s, hence 0.2. The close-up is still running here (18 of its 30
  // frames), yet the position is purely that of the move back: the move started later has the last
  // word each frame.
  EXPECT_NEAR(glm::distance(Position(), glm::mix(turnedAt, home, 0.2f)), 0.0f, 1e-4f);
  // 12 + 6 + 13 = 31 frames since Focus, one past the close-up's 30, while the move back is at 19
  // of its 30.
  Frames(13);  // the close-up's own 0.5 s have passed: it ended, the move back still runs
  EXPECT_GT(glm::distance(Position(), home), 1e-3f);
  EXPECT_GT(glm::distance(Position(), close), 1e-3f);
  Frames(11);  // the move back's 0.5 s
  EXPECT_NEAR(glm::distance(Position(), home), 0.0f, 1e-5f);
  // And the other way: back first, close-up last.
  cameraManager->CancelFocus();
  Frames(3);
  cameraManager->Focus();
  // Long enough for both moves to end: the move back has 27 frames left and the close-up takes 30.
  // The rest shows that the camera stays there.
  Frames(40);
  EXPECT_NEAR(glm::distance(Position(), close), 0.0f, 1e-5f);
}

TEST_F(CameraMoves, TheFollowerKeepsItsFirstOffsetAndFollowsEveryMoveInTheSameFrame) {
  eng::SceneObject& target = world.CreateObject("Target");
  target.GetTransform().SetPosition({1.0f, 0.0f, 2.0f});
  eng::SceneObject& follower = world.CreateObject("Follower");
  follower.GetTransform().SetPosition({1.0f, 3.0f, -1.0f});
  follower.AddComponent<CameraFollow>().Target = &target;
  // The offset is taken by the end of this frame: (1, 3, -1) - (1, 0, 2) = (0, 3, -3). Both
  // objects must be in place before it, and each later position is the target's plus this offset.
  Frame();
  target.GetTransform().SetPosition({-2.0f, 0.5f, 4.0f});
  Frame();
  EXPECT_EQ(follower.GetTransform().Position(), glm::vec3(-2.0f, 3.5f, 1.0f));
  target.GetTransform().SetPosition({0.0f, 0.0f, 0.0f});
  Frame();
  EXPECT_EQ(follower.GetTransform().Position(), glm::vec3(0.0f, 3.0f, -3.0f));
}

// --- pools ---

class Pools : public ClothPlayTest {
 protected:
  // Adds a new manager object on each call, so a test calls it once and keeps the reference.
  EffectManager& Effects() {
    eng::SceneObject& object = world.CreateObject("Effects");
    EffectManager& manager = object.AddComponent<EffectManager>();
    manager.particleEffectLifetime = 0.5f;
    // The effect type is the index into this list: BalloonExplode plays Puff and WinRainbow plays
    // Spark, so the order matters.
    manager.particleEffectPrefabs = {store->LoadTemplate("Effects/Puff"), store->LoadTemplate("Effects/Spark")};
    Frame();
    return manager;
  }
  // Walks the whole tree, not just the roots, because idle copies hang under their manager.
  // Inactive copies count too; those being destroyed do not.
  int Named(const char* rName) const {
    int count = 0;
    std::vector<const eng::SceneObject*> stack;
    for (const auto& root : world.Roots()) stack.push_back(root.get());
    while (!stack.empty()) {
      const eng::SceneObject* object = stack.back();
      stack.pop_back();
      if (!object->IsDestroying() && object->Name() == rName) ++count;
      for (const auto& child : object->Children()) stack.push_back(child.get());
    }
    return count;
  }
};

TEST_F(Pools, APooledEffectIsMadeOnceReusedAfterItsLifetimeAndASecondBeforeThatIsANewCopy) {
  EffectManager& effects = Effects();
  eng::SceneObject* first = effects.PlayEffectByPool(EffectType::BalloonExplode, {1, 0, 0}, glm::quat(1, 0, 0, 0));
  ASSERT_NE(first, nullptr);
  eng::SceneObject* early = effects.PlayEffectByPool(EffectType::BalloonExplode, {2, 0, 0}, glm::quat(1, 0, 0, 0));
  EXPECT_NE(early, first);  // the first is still playing
  EXPECT_EQ(Named("Puff"), 2);
  // Both copies started in the same frame, so 31 frames (about 0.517 s) bring both back.
  Frames(31);  // past the 0.5 s lifetime
  EXPECT_EQ(effects.IdleCount(EffectType::BalloonExplode), 2);
  // Back: inactive, under the manager's object, where it was in the world.
  EXPECT_FALSE(first->ActiveSelf());
  EXPECT_EQ(first->Parent(), &effects.Owner());
  EXPECT_EQ(first->GetTransform().Position(), glm::vec3(1, 0, 0));
  eng::SceneObject* again = effects.PlayEffectByPool(EffectType::BalloonExplode, {0, 1, 0}, glm::quat(1, 0, 0, 0));
  EXPECT_EQ(again, first);  // the oldest idle copy
  EXPECT_TRUE(again->ActiveInHierarchy());
  EXPECT_EQ(again->GetTransform().Position(), glm::vec3(0, 1, 0));
  EXPECT_TRUE(again->GetComponent<eng::ParticleSystem>()->IsEmitting());
  EXPECT_EQ(Named("Puff"), 2);
  // Types keep their own queues.
  eng::SceneObject* spark = effects.PlayEffectByPool(EffectType::WinRainbow, {0, 0, 0}, glm::quat(1, 0, 0, 0));
  ASSERT_NE(spark, nullptr);
  EXPECT_EQ(spark->Name(), "Spark");
}

TEST_F(Pools, AFreshEffectIsNeverPooledAndGoesAfterItsLifetime) {
  EffectManager& effects = Effects();
  eng::SceneObject* copy = effects.PlayEffect(EffectType::WinRainbow, {0, 2, 0}, glm::quat(1, 0, 0, 0));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetTransform().Position(), glm::vec3(0, 2, 0));
  // 29 frames are about 0.483 s and two more make 0.517 s, so the checks stand on either side of
  // the 0.5 s lifetime and not on the boundary itself.
  Frames(29);
  EXPECT_EQ(Named("Spark"), 1);
  Frames(2);
  EXPECT_EQ(Named("Spark"), 0);
  EXPECT_EQ(effects.IdleCount(EffectType::WinRainbow), 0);
}

TEST_F(Pools, AnEffectTypeWithoutATemplateIsOneErrorLineAndNoCopy) {
  EffectManager& effects = Effects();
  // Only index 0 is left, so WinRainbow points past the end, as the out-of-range 7 below does.
  // Each call logs its own error, which makes two.
  effects.particleEffectPrefabs.resize(1);
  EXPECT_EQ(effects.PlayEffectByPool(EffectType::WinRainbow, {}, glm::quat(1, 0, 0, 0)), nullptr);
  EXPECT_EQ(effects.PlayEffect(static_cast<EffectType>(7), {}, glm::quat(1, 0, 0, 0)), nullptr);
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 2);
}

TEST_F(Pools, TheObjectPoolHandsOutTheOldestIdleCopyAndTakesCopiesBackUnderItself) {
  eng::SceneObject& object = world.CreateObject("Pool");
  // Away from the origin, so that a copy wrongly keeping its local position when taken back would
  // show at (6, 2, 3) instead of (1, 2, 3).
  object.GetTransform().SetPosition({5, 0, 0});
  ObjectsPool& pool = object.AddComponent<ObjectsPool>();
  pool.prefab = store->LoadTemplate("Effects/Crate");
  Frame();
  eng::SceneObject* a = pool.GetInstance();
  eng::SceneObject* b = pool.GetInstance();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->GetTransform().Position(), glm::vec3(1, 2, 3));  // placed as the template is
  EXPECT_EQ(a->Parent(), nullptr);
  // Returned in the reverse of the order they were made, so that b coming out first proves the
  // queue goes by time of return, not of creation.
  pool.RecoveryInstance(*b);
  pool.RecoveryInstance(*a);
  EXPECT_FALSE(b->ActiveSelf());
  EXPECT_EQ(b->Parent(), &object);
  EXPECT_EQ(b->GetTransform().Position(), glm::vec3(1, 2, 3));  // kept in the world
  EXPECT_EQ(pool.GetInstance(), b);
  EXPECT_TRUE(b->ActiveSelf());
  EXPECT_EQ(pool.GetInstance(), a);
  EXPECT_EQ(pool.IdleCount(), 0);
  // A copy that died meanwhile is skipped.
  pool.RecoveryInstance(*a);
  // The pool still lists a as idle when it dies; the next GetInstance has to drop that entry and
  // make a new copy.
  world.Destroy(*a);
  Frame();
  eng::SceneObject* c = pool.GetInstance();
  ASSERT_NE(c, nullptr);
  // Reading the name shows that c is a live object. Comparing it with a would prove nothing, as a
  // freed address can be used again.
  EXPECT_NE(c->Name(), "");
  EXPECT_EQ(pool.IdleCount(), 0);
}

}  // namespace
}  // namespace gametest
