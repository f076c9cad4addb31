// press-object's locator over the engine's colliders and main camera, and press-object through the
// runner: the tap lands on the collider's projected centre, and a path it cannot tap stops the script.
#include "app/object_locator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "engine/scene_object.h"
#include "runner_fixture.h"

namespace apptest {
namespace {

// A portrait 540x960 screen and a 60-degree camera at z = -10 looking along +z. "Rolls/Collar"'s box
// centre sits at world (1, 2, 0): 1 / (10 tan 30 * 540/960) and 2 / (10 tan 30) of the half screen
// right of and above the middle.
constexpr float kCollarX = 353.1384f;
// Half the height is 480, so this is 480 * (1 - 2 / 5.7735) = 313.72, measured down from the top
// edge.
constexpr float kCollarYFromTop = 313.7231f;

// Sets up a small world in which exactly one path, "Rolls/Collar", can be tapped, and hands the
// locator to the script runner's hooks so that press-object uses the same one the direct tests
// call.
class ObjectLocatorTest : public RunnerTest {
 protected:
  ObjectLocatorTest() : locator(world) {
    world.SetScreenSize({540.0f, 960.0f});
    eng::SceneObject& eye = world.CreateObject("MainCamera");
    eye.GetTransform().SetPosition({0.0f, 0.0f, -10.0f});
    camera = &eye.AddComponent<eng::Camera>();
    camera->isMain = true;
    rolls = &world.CreateObject("Rolls");
    eng::SceneObject& collar = world.CreateObject("Collar", rolls);
    collar.GetTransform().SetLocalPosition({1.0f, 0.0f, 0.0f});
    collarBox = &collar.AddComponent<eng::BoxCollider>();
    // The height comes from the collider and not from the transform: a locator that used the
    // object's position alone would answer y = 480, the middle of the screen.
    collarBox->center = {0.0f, 2.0f, 0.0f};
    world.CreateObject("Label", rolls);  // no collider
    hooks.objects = &locator;
  }

  // Expects a refusal and returns its reason. The check does not stop the test, so the caller
  // still compares the text when a point was found by mistake.
  std::string Reason(std::string_view rPath) {
    std::string reason;
    EXPECT_FALSE(locator.Locate(rPath, reason).has_value()) << rPath;
    return reason;
  }

  app::ColliderObjectLocator locator;
  eng::Camera* camera = nullptr;
  eng::SceneObject* rolls = nullptr;
  eng::BoxCollider* collarBox = nullptr;
};

TEST_F(ObjectLocatorTest, TapsTheProjectedColliderCentreFromTheTopLeft) {
  std::string reason;
  const std::optional<glm::vec2> point = locator.Locate("Rolls/Collar", reason);
  ASSERT_TRUE(point.has_value()) << reason;
  EXPECT_NEAR(point->x, kCollarX, 1e-2f);
  EXPECT_NEAR(point->y, kCollarYFromTop, 1e-2f);
}

TEST_F(ObjectLocatorTest, AMeshColliderIsTappedAtTheCentreOfItsBounds) {
  eng::SceneObject& sheet = world.CreateObject("Sheet");
  eng::MeshCollider& mesh = sheet.AddComponent<eng::MeshCollider>();
  // The bounds run from (0, 0, 0) to (2, 4, 0), so their centre is (1, 2, 0). The mean of the
  // three corners would be (0.67, 1.33, 0) and miss the expected point.
  ASSERT_TRUE(mesh.SetTriangles({{0, 0, 0}, {2, 0, 0}, {0, 4, 0}}, {0, 1, 2}));
  std::string reason;
  const std::optional<glm::vec2> point = locator.Locate("Sheet", reason);
  ASSERT_TRUE(point.has_value()) << reason;
  EXPECT_NEAR(point->x, kCollarX, 1e-2f);  // bounds centre (1, 2, 0), where the collar's box is
  EXPECT_NEAR(point->y, kCollarYFromTop, 1e-2f);
}

TEST_F(ObjectLocatorTest, SaysWhyItCannotTapAnObject) {
  EXPECT_EQ(Reason("Shelf/Collar"), "'Shelf' among the scene roots is missing");
  EXPECT_EQ(Reason("Rolls/Sleeve"), "'Sleeve' below 'Rolls' is missing");
  EXPECT_EQ(Reason("Rolls/Label"), "'Rolls/Label' has no enabled collider");
  // Each change below is undone before the next one that it would hide; a collar left disabled or
  // inactive would give its own reason in place of the camera's.
  collarBox->enabled = false;
  EXPECT_EQ(Reason("Rolls/Collar"), "'Rolls/Collar' has no enabled collider");
  collarBox->enabled = true;
  rolls->Find("Collar")->SetActive(false);
  EXPECT_EQ(Reason("Rolls/Collar"), "'Collar' below 'Rolls' is not active");
  rolls->Find("Collar")->SetActive(true);

  // The camera at z = -10 now looks along -z, which leaves the collar 10 units behind it.
  camera->GetTransform().SetEulerAngles({0.0f, 180.0f, 0.0f});
  EXPECT_EQ(Reason("Rolls/Collar"), "'Rolls/Collar' is behind the camera 'MainCamera'");
  // Seen from the turned camera the collar is about 5.66 to the left at a depth of 8.30, where
  // half the screen is only about 2.70 wide.
  camera->GetTransform().SetEulerAngles({0.0f, 40.0f, 0.0f});  // the collar leaves on the left
  EXPECT_NE(Reason("Rolls/Collar").find("'Rolls/Collar' is off the 540x960 screen"), std::string::npos);
  // The camera is still turned by 40 degrees, so this also shows that a missing camera is reported
  // ahead of an off-screen point.
  camera->Owner().SetActive(false);
  EXPECT_EQ(Reason("Rolls/Collar"), "there is no active camera to see 'Rolls/Collar' through");
}

TEST_F(ObjectLocatorTest, PressObjectTapsTheScreenPointAndTracesIt) {
  PointerRecorder& recorder = world.CreateObject("Recorder").AddComponent<PointerRecorder>();
  std::vector<nlohmann::json> presses;
  const int token = eng::Trace::AddListener([&](std::string_view rEvent, const nlohmann::json& rFields) {
    if (rEvent == "press") presses.push_back(rFields);
  });
  const app::ScriptOutcome outcome = Run("press-object Rolls/Collar");
  // Removed before the first ASSERT, which may leave the test early: the listener refers to the
  // local presses and must not outlive it.
  eng::Trace::RemoveListener(token);
  ASSERT_EQ(outcome.end, app::EScriptEnd::Finished) << outcome.error;
  ASSERT_EQ(presses.size(), 1u);
  EXPECT_NEAR(presses[0]["x"].get<double>(), kCollarX, 1e-2);
  EXPECT_NEAR(presses[0]["y"].get<double>(), kCollarYFromTop, 1e-2);
  ASSERT_EQ(recorder.downAt.size(), 1u);  // the engine's pointer has its origin bottom-left
  EXPECT_NEAR(recorder.downAt[0].x, kCollarX, 1e-2f);
  // 960 - 313.72 = 646.28, the same point measured up from the bottom edge.
  EXPECT_NEAR(recorder.downAt[0].y, 960.0f - kCollarYFromTop, 1e-2f);
}

struct StopCase {
  const char* label;
  const char* script;
  const char* error;  // the start of the outcome's error
};

// Lets a failed case print its label; gtest would otherwise dump the struct's bytes.
void PrintTo(const StopCase& rCase, std::ostream* rOut) { *rOut << rCase.label; }

class ObjectLocatorStops : public ObjectLocatorTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(ObjectLocatorStops, TheScriptAtTheLineThatCannotTap) {
  // This case's script is a lone press-object, so the camera has to be turned before the run; the
  // label picks the case out.
  if (std::string(GetParam().label) == "OffScreen") camera->GetTransform().SetEulerAngles({0.0f, 40.0f, 0.0f});
  const app::ScriptOutcome outcome = Run(GetParam().script);
  ASSERT_EQ(outcome.end, app::EScriptEnd::Failed);
  // rfind from position 0 matches only at the start, so the table can leave out whatever follows
  // in the message.
  EXPECT_EQ(outcome.error.rfind(GetParam().error, 0), 0u) << outcome.error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ObjectLocatorStops,
    ::testing::Values(StopCase{"Missing", "frames 1\npress-object Rolls/Sleeve",
                               "script.txt:2: press-object Rolls/Sleeve: 'Sleeve' below 'Rolls' is missing"},
                      StopCase{"NoCollider", "frames 1\nframes 1\npress-object Rolls/Label",
                               "script.txt:3: press-object Rolls/Label: 'Rolls/Label' has no enabled collider"},
                      StopCase{"OffScreen", "press-object Rolls/Collar",
                               "script.txt:1: press-object Rolls/Collar: 'Rolls/Collar' is off the 540x960 screen"}),
    [](const auto& rInfo) { return std::string(rInfo.param.label); });

}  // namespace
}  // namespace apptest
