// World scale and reparenting that keeps world values, checked against glm's own matrix algebra with
// random rotations and non-uniform scales.
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>
#include <gtest/gtest.h>

#include "engine/random.h"
#include "world_fixture.h"

namespace enginetest {
namespace {

float MaxDifference(const glm::mat4& rA, const glm::mat4& rB) {
  float worst = 0.0f;
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) worst = std::max(worst, std::abs(rA[c][r] - rB[c][r]));
  }
  return worst;
}

glm::quat RandomRotation(eng::Random& rRandom) {
  return eng::EulerToQuat({rRandom.Range(0.0f, 360.0f), rRandom.Range(0.0f, 360.0f), rRandom.Range(0.0f, 360.0f)});
}

glm::vec3 RandomScale(eng::Random& rRandom) {
  return {rRandom.Range(0.3f, 3.0f), rRandom.Range(0.3f, 3.0f), rRandom.Range(0.3f, 3.0f)};
}

// A rotation by whole quarter turns about each axis: the child's axes lie along the parent's.
glm::quat RandomQuarterTurns(eng::Random& rRandom) {
  auto quarter = [&rRandom] { return 90.0f * static_cast<float>(rRandom.Range(0, 4)); };
  return eng::EulerToQuat({quarter(), quarter(), quarter()});
}

using TransformTest = WorldTest;

// The case found in review: a child turned a quarter about y, moved under a parent stretched along x.
TEST_F(TransformTest, ReparentUnderAStretchedParentKeepsAQuarterTurnedChildsShape) {
  auto& parent = world.CreateObject("Parent");
  parent.GetTransform().SetLocalScale({2, 1, 1});
  auto& child = world.CreateObject("Child");
  child.GetTransform().SetLocalEulerAngles({0, 90, 0});
  const glm::mat4 before = child.GetTransform().LocalToWorld();
  child.SetParent(&parent, true);
  EXPECT_LT(MaxDifference(child.GetTransform().LocalToWorld(), before), 1e-5f);
  // The child's z axis now lies along the parent's stretched x: half as long locally.
  const glm::vec3 local = child.GetTransform().LocalScale();
  EXPECT_NEAR(local.x, 1.0f, 1e-5f);
  EXPECT_NEAR(local.z, 0.5f, 1e-5f);
  EXPECT_NEAR(child.GetTransform().LossyScale().z, 1.0f, 1e-5f);
}

// Whenever the world matrix can be kept (no shear is needed), reparenting keeps it exactly, both ways,
// and the world scale reads what glm's decomposition finds.
TEST_F(TransformTest, RandomChainsKeepTheWorldMatrixAndReadTheirScale) {
  eng::Random random(1234);
  for (int trial = 0; trial < 200; ++trial) {
    SCOPED_TRACE(trial);
    auto& grand = world.CreateObject("Grand");
    grand.GetTransform().SetLocalRotation(RandomRotation(random));
    grand.GetTransform().SetLocalScale(glm::vec3(random.Range(0.5f, 2.0f)));  // uniform: no shear below
    grand.GetTransform().SetLocalPosition({random.Range(-5.0f, 5.0f), random.Range(-5.0f, 5.0f), 0.0f});
    auto& parent = world.CreateObject("Parent", &grand);
    parent.GetTransform().SetLocalRotation(RandomRotation(random));
    parent.GetTransform().SetLocalScale(RandomScale(random));
    parent.GetTransform().SetLocalPosition({random.Range(-2.0f, 2.0f), 1.0f, random.Range(-2.0f, 2.0f)});

    // A free child with its axes along the parent's and a scale of its own.
    auto& child = world.CreateObject("Child");
    child.GetTransform().SetLocalRotation(parent.GetTransform().Rotation() * RandomQuarterTurns(random));
    child.GetTransform().SetLocalScale(RandomScale(random));
    child.GetTransform().SetLocalPosition({random.Range(-3.0f, 3.0f), random.Range(-3.0f, 3.0f), random.Range(-3.0f, 3.0f)});
    const glm::mat4 atRoot = child.GetTransform().LocalToWorld();

    child.SetParent(&parent, true);
    const glm::mat4 underParent = child.GetTransform().LocalToWorld();
    EXPECT_LT(MaxDifference(underParent, atRoot), 2e-4f);

    glm::vec3 scale, translation, skew;
    glm::quat rotation;
    glm::vec4 perspective;
    ASSERT_TRUE(glm::decompose(underParent, scale, rotation, translation, skew, perspective));
    const glm::vec3 lossy = child.GetTransform().LossyScale();
    EXPECT_NEAR(lossy.x, scale.x, 2e-4f);
    EXPECT_NEAR(lossy.y, scale.y, 2e-4f);
    EXPECT_NEAR(lossy.z, scale.z, 2e-4f);

    child.SetParent(nullptr, true);
    EXPECT_LT(MaxDifference(child.GetTransform().LocalToWorld(), atRoot), 2e-4f);
    world.Destroy(child);
    world.Destroy(grand);
    Frame();
  }
}

// A child turned freely under a stretched parent is sheared in the world; leaving the parent keeps
// its position and rotation and the best scale along its own axes.
TEST_F(TransformTest, ShearedChildLeavingItsParentKeepsPositionRotationAndAxisLengths) {
  eng::Random random(99);
  for (int trial = 0; trial < 50; ++trial) {
    SCOPED_TRACE(trial);
    auto& parent = world.CreateObject("Parent");
    parent.GetTransform().SetLocalScale(RandomScale(random));
    parent.GetTransform().SetLocalRotation(RandomRotation(random));
    auto& child = world.CreateObject("Child", &parent);
    child.GetTransform().SetLocalRotation(RandomRotation(random));
    const glm::vec3 position = child.GetTransform().Position();
    const glm::quat rotation = child.GetTransform().Rotation();
    const glm::vec3 lossy = child.GetTransform().LossyScale();
    child.SetParent(nullptr, true);
    const glm::vec3 p = child.GetTransform().Position();
    EXPECT_NEAR(glm::distance(p, position), 0.0f, 1e-4f);
    EXPECT_NEAR(std::abs(glm::dot(child.GetTransform().Rotation(), rotation)), 1.0f, 1e-5f);
    const glm::vec3 scale = child.GetTransform().LocalScale();
    EXPECT_NEAR(glm::distance(scale, lossy), 0.0f, 1e-4f);
    world.Destroy(child);
    world.Destroy(parent);
    Frame();
  }
}

}  // namespace
}  // namespace enginetest
