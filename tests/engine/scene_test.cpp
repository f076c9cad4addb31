// Scene objects and scenes: transforms, hierarchy queries, finding objects, scene loads with
// persistent objects, physics step counts and clamped frames, random numbers.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "world_fixture.h"

namespace enginetest {
namespace {

// The default tolerance suits positions of moderate size; the conversion back to angles passes a
// wider one. The unnamed namespace keeps this apart from functions of the same name in other test
// sources.
void ExpectNear(const glm::vec3& rA, const glm::vec3& rB, float rTolerance = 1e-4f) {
  EXPECT_NEAR(rA.x, rB.x, rTolerance);
  EXPECT_NEAR(rA.y, rB.y, rTolerance);
  EXPECT_NEAR(rA.z, rB.z, rTolerance);
}

TEST(TransformMath, EulerAnglesFollowLeftHandedConvention) {
  // +90 about y turns forward (+z) to the right (+x); +90 about x turns forward down; +90 about z
  // turns right to up.
  ExpectNear(eng::EulerToQuat({0, 90, 0}) * glm::vec3(0, 0, 1), {1, 0, 0});
  ExpectNear(eng::EulerToQuat({90, 0, 0}) * glm::vec3(0, 0, 1), {0, -1, 0});
  ExpectNear(eng::EulerToQuat({0, 0, 90}) * glm::vec3(1, 0, 0), {0, 1, 0});
  // z is applied first, then x, then y.
  const glm::quat combined = eng::EulerToQuat({30, 40, 50});
  // In a quaternion product the factor on the right acts first, so z stands last here. The check
  // rotates a vector and does not compare the quaternions, because q and -q are the same rotation.
  const glm::quat composed = eng::EulerToQuat({0, 40, 0}) * eng::EulerToQuat({30, 0, 0}) * eng::EulerToQuat({0, 0, 50});
  ExpectNear(combined * glm::vec3(1, 2, 3), composed * glm::vec3(1, 2, 3));
  // Every x angle lies within 90 degrees of zero (350 counts as -10), where one rotation has one
  // set of angles; at exactly 90 degrees y and z could not be told apart. 350 must also come back
  // as 350 and not as -10.
  for (const glm::vec3 angles : {glm::vec3(30, 40, 50), glm::vec3(350, 10, 200), glm::vec3(0, 270, 0), glm::vec3(80, 0, 5)}) {
    ExpectNear(eng::QuatToEuler(eng::EulerToQuat(angles)), angles, 1e-2f);
  }
}

TEST_F(WorldTest, WorldValuesComposeUpTheChainAndReparentingKeepsThem) {
  auto& parent = world.CreateObject("parent");
  parent.GetTransform().SetLocalPosition({10, 0, 0});
  parent.GetTransform().SetLocalEulerAngles({0, 90, 0});
  parent.GetTransform().SetLocalScale({2, 2, 2});
  auto& child = world.CreateObject("child", &parent);
  child.GetTransform().SetLocalPosition({0, 0, 1});
  // Scaled by 2, (0, 0, 1) becomes (0, 0, 2); the turn about y makes it (2, 0, 0); the parent's
  // position gives (12, 0, 0).
  ExpectNear(child.GetTransform().Position(), {12, 0, 0});
  ExpectNear(child.GetTransform().LossyScale(), {2, 2, 2});

  child.GetTransform().SetPosition({10, 5, 0});
  // The same chain backwards: (10, 5, 0) minus the parent's position is (0, 5, 0), the turn about
  // y leaves it alone, and dividing by the scale gives 2.5.
  ExpectNear(child.GetTransform().LocalPosition(), {0, 2.5f, 0});
  ExpectNear(child.GetTransform().InverseTransformPoint(child.GetTransform().TransformPoint({1, 2, 3})), {1, 2, 3});

  // With true the world values stay, so what the child had from its parent moves into its own
  // transform: local scale 2 and a forward that points along +x.
  child.SetParent(nullptr, true);
  ExpectNear(child.GetTransform().Position(), {10, 5, 0});
  ExpectNear(child.GetTransform().LocalScale(), {2, 2, 2});
  ExpectNear(child.GetTransform().Forward(), {1, 0, 0});
  child.SetParent(&parent, false);
  // With false the local numbers stay and the world position jumps, here to (10, 10, -20) under
  // the scaled and turned parent.
  ExpectNear(child.GetTransform().LocalPosition(), {10, 5, 0});
}

TEST_F(WorldTest, HierarchyQueries) {
  auto& root = world.CreateObject("Canvas");
  auto& panel = world.CreateObject("BeginPanel", &root);
  auto& a = world.CreateObject("A", &panel);
  auto& b = world.CreateObject("B", &panel);
  auto& c = world.CreateObject("C", &panel);
  world.CreateObject("Label", &b);

  EXPECT_EQ(root.Find("BeginPanel/B/Label")->Path(), "Canvas/BeginPanel/B/Label");
  // Empty parts of a path are skipped, whether from a doubled or a trailing slash, and an empty
  // path means the object itself.
  EXPECT_EQ(root.Find("BeginPanel//B/"), &b);
  EXPECT_EQ(root.Find(""), &root);
  EXPECT_EQ(root.Find("BeginPanel/Missing"), nullptr);
  EXPECT_EQ(panel.Child(1), &b);
  EXPECT_EQ(panel.Child(3), nullptr);

  // The order goes from A, B, C to C, A, B, then back to A, B, C, and moving A to index 1 ends in
  // B, A, C.
  c.SetAsFirstSibling();
  EXPECT_EQ(panel.Child(0), &c);
  EXPECT_EQ(a.SiblingIndex(), 1);
  c.SetAsLastSibling();
  a.SetSiblingIndex(1);
  EXPECT_EQ(panel.Child(0), &b);
  EXPECT_EQ(panel.Child(1), &a);
  EXPECT_EQ(panel.Child(2), &c);

  // Finding by name sees only active objects; a path starts at a root.
  EXPECT_EQ(world.FindObject("Label"), root.Find("BeginPanel/B/Label"));
  EXPECT_EQ(world.FindObject("Canvas/BeginPanel/A"), &a);
  b.SetActive(false);
  EXPECT_EQ(world.FindObject("Label"), nullptr);
  // The label's own flag is still set; it is hidden only because its parent B is off. Find on an
  // object reaches it all the same, unlike the World's search.
  EXPECT_FALSE(root.Find("BeginPanel/B/Label")->ActiveInHierarchy());
  EXPECT_TRUE(root.Find("BeginPanel/B/Label")->ActiveSelf());

  // A cycle is refused.
  panel.SetParent(&a);
  EXPECT_EQ(panel.Parent(), &root);
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 1);
}

class Marker final : public eng::Component {};

// Scenes made in code: each is a list of root names; "Broken" fails to build.
class ListSceneSource final : public eng::SceneSource {
 public:
  // "Broken" is listed here but has no entry in roots. The World therefore accepts the name, and
  // the failure comes only when BuildScene finds nothing.
  std::vector<std::string> names = {"Boot", "HomeScene", "1", "Broken"};
  std::map<std::string, std::vector<std::string>> roots = {
      {"Boot", {"GameManager"}}, {"HomeScene", {"HomeManager", "Door"}}, {"1", {"PlayerController"}}};

  int SceneCount() const override { return static_cast<int>(names.size()); }
  // The index is not checked here, so the caller must keep it within 0 and SceneCount() - 1.
  std::string SceneName(int rIndex) const override { return names[static_cast<size_t>(rIndex)]; }
  std::optional<std::vector<std::unique_ptr<eng::SceneObject>>> BuildScene(eng::World& rWorld,
                                                                          std::string_view rName) override {
    auto it = roots.find(std::string(rName));
    if (it == roots.end()) return std::nullopt;
    std::vector<std::unique_ptr<eng::SceneObject>> result;
    for (const std::string& name : it->second) {
      // The objects are created detached and owned by the result, so a scene becomes part of the
      // World only when the complete list is handed over.
      result.push_back(rWorld.CreateDetached(name));
      result.back()->AddComponent<Marker>();
    }
    return result;
  }
};

TEST_F(WorldTest, SceneLoadKeepsPersistentObjectsAndReplacesTheRest) {
  ListSceneSource source;
  world.SetSceneSource(&source);
  std::vector<std::string> loaded;
  world.AddSceneLoadedListener([&loaded](const std::string& rName) { loaded.push_back(rName); });

  ASSERT_TRUE(world.LoadScene(0));
  EXPECT_EQ(world.FindObject("GameManager"), nullptr);  // the load waits for the end of the frame
  Frame();
  auto* manager = world.FindObject("GameManager");
  ASSERT_NE(manager, nullptr);
  auto& uiRoot = world.CreateObject("UIRoot");
  world.CreateObject("Canvas", &uiRoot);
  world.MarkPersistent(*world.FindObject("Canvas"));  // marks the root of its tree
  eng::Ref<eng::SceneObject> managerRef = manager;

  ASSERT_TRUE(world.LoadScene("HomeScene"));
  Frame();
  EXPECT_FALSE(managerRef);
  EXPECT_NE(world.FindObject("Canvas"), nullptr);
  EXPECT_NE(world.FindObject("Door"), nullptr);
  EXPECT_EQ(world.ActiveSceneName(), "HomeScene");
  // Both roots of this scene carry a Marker; the search returns the one on the root listed first.
  EXPECT_EQ(world.FindComponent<Marker>(), world.FindObject("HomeManager")->GetComponent<Marker>());

  // A scene that fails to build leaves the current one as it was.
  ASSERT_TRUE(world.LoadScene("Broken"));
  Frame();
  EXPECT_NE(world.FindObject("Door"), nullptr);
  EXPECT_EQ(world.ActiveSceneName(), "HomeScene");
  // The source says why (its one error line); the World only tells what follows.
  EXPECT_TRUE(log.Contains("scene 'Broken' failed to load; the current scene stays", eng::ELogLevel::Info));

  // Unlike "Broken", a name or index outside the list is refused by the call itself, without
  // waiting for a frame.
  EXPECT_FALSE(world.LoadScene("31"));
  EXPECT_TRUE(log.Contains("cannot load scene '31': it is not in the build list", eng::ELogLevel::Error));
  EXPECT_FALSE(world.LoadScene(9));
  // Neither the failed build nor the refused names reached the listener: it hears of completed
  // loads only.
  EXPECT_EQ(loaded, (std::vector<std::string>{"Boot", "HomeScene"}));
  EXPECT_EQ(world.Roots().size(), 3u);  // UIRoot, HomeManager, Door
}

class StepCounter final : public eng::Component {
 public:
  int steps = 0;

 protected:
  void OnPhysicsStep() override { ++steps; }
};

TEST_F(WorldTest, PhysicsStepsFollowScaledTimeAndLongFramesAreClamped) {
  auto& counter = world.CreateObject("c").AddComponent<StepCounter>();
  Frame();  // first-active
  // The baseline is taken after the first frame, so steps made while the component was becoming
  // active do not count.
  const int before = counter.steps;
  Frames(60);  // one second of 1/60 s frames holds 50 steps of 0.02 s
  EXPECT_EQ(counter.steps - before, 50);
  world.GetTime().timeScale = 0.5f;
  Frames(60);
  // Sixty frames at half speed make 0.5 s of scaled time, which is 25 more steps. At scale 0 the
  // frames still run but add none.
  EXPECT_EQ(counter.steps - before, 75);
  world.GetTime().timeScale = 0.0f;
  Frames(60);
  EXPECT_EQ(counter.steps - before, 75);
  world.GetTime().timeScale = 1.0f;
  const double timeBefore = world.GetTime().time;
  world.GetTime().physicsAccumulator = 0.0;  // drop the remainder of the earlier frames
  world.RunFrame(3.0f);  // a stall: clamped to 0.25 s, i.e. 12 steps and 0.01 s carried over
  // 75 + 12 = 87. With 0.01 s or more left in the accumulator from earlier, the same frame would
  // have made a 13th step.
  EXPECT_EQ(counter.steps - before, 87);
  EXPECT_NEAR(world.GetTime().time - timeBefore, 0.25, 1e-6);
}

TEST(RandomNumbers, SeededAndWithinRange) {
  eng::Random a(42);
  eng::Random b(42);
  eng::Random c(43);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    const uint32_t va = a.NextU32();
    EXPECT_EQ(va, b.NextU32());
    // Once a difference is found, || no longer evaluates its right side and c stops advancing.
    // That is enough, since one difference in 100 draws is all that is asked for.
    differs = differs || va != c.NextU32();
  }
  EXPECT_TRUE(differs);
  eng::Random r(7);
  double sum = 0.0;
  std::vector<int> buckets(6, 0);
  for (int i = 0; i < 60000; ++i) {
    // The two forms differ at the upper end: the float range may return its limit, while the
    // integer range stops below it, so k is a valid index into the six buckets.
    const float f = r.Range(0.25f, 1.0f);
    ASSERT_GE(f, 0.25f);
    ASSERT_LE(f, 1.0f);
    sum += f;
    const int k = r.Range(0, 6);
    ASSERT_GE(k, 0);
    ASSERT_LT(k, 6);
    ++buckets[static_cast<size_t>(k)];
  }
  // The mean of an even spread is (0.25 + 1) / 2 = 0.625, and 60000 draws over 6 buckets give
  // 10000 each. The seed is fixed, so the result does not vary from run to run.
  EXPECT_NEAR(sum / 60000.0, 0.625, 0.01);
  for (int count : buckets) EXPECT_NEAR(count, 10000, 500);
  // An empty range returns its lower bound.
  EXPECT_EQ(r.Range(5, 5), 5);
}

TEST(InputModel, PressesTouchesAndPosition) {
  eng::Input input;
  const eng::PointerEvent down[] = {{eng::EPointerEvent::Down, {10, 20}, 0, true}, {eng::EPointerEvent::Down, {50, 60}, 1, true}};
  input.BeginFrame(down);
  EXPECT_TRUE(input.PointerDownThisFrame());
  EXPECT_TRUE(input.PointerHeld());
  EXPECT_EQ(input.TouchCount(), 2);
  EXPECT_EQ(input.Touches()[0].phase, eng::ETouchPhase::Began);
  // A frame without events ends the "this frame" flags, while touches that are still down stay in
  // the list and become stationary.
  input.BeginFrame({});
  EXPECT_FALSE(input.PointerDownThisFrame());
  EXPECT_EQ(input.Touches()[1].phase, eng::ETouchPhase::Stationary);
  const eng::PointerEvent up[] = {{eng::EPointerEvent::Up, {12, 22}, 0, true}};
  input.BeginFrame(up);
  EXPECT_TRUE(input.PointerUpThisFrame());
  // Touch 1 is still down, yet the pointer is released: it follows touch 0.
  EXPECT_FALSE(input.PointerHeld());
  EXPECT_EQ(input.PointerPosition(), glm::vec2(12, 22));
  EXPECT_EQ(input.Touches()[0].phase, eng::ETouchPhase::Ended);
  input.BeginFrame({});
  // The ended touch stayed in the list for the frame of its release, so its last phase could be
  // read. This next frame drops it, leaving touch 1.
  EXPECT_EQ(input.TouchCount(), 1);
}

}  // namespace
}  // namespace enginetest
