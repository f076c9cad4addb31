// Camera projection and raycasts against box and mesh colliders: the round trip screen -> ray ->
// screen, ray cases through transformed boxes, layer masks and activity, two-sided triangles, and the
// camera and collider fields of asset documents.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/assets/component_registry.h"
#include "engine/physics/physics.h"
#include "engine/scene_object.h"
#include "assets_fixture.h"
#include "world_fixture.h"

namespace enginetest {
namespace {

using eng::BoxCollider;
using eng::Camera;
using eng::LayerMask;
using eng::MeshCollider;
using eng::Physics;
using eng::Ray;

constexpr float kTol = 1e-3f;

void ExpectNear(const glm::vec3& rActual, const glm::vec3& rExpected, float rTol = kTol) {
  EXPECT_NEAR(rActual.x, rExpected.x, rTol);
  EXPECT_NEAR(rActual.y, rExpected.y, rTol);
  EXPECT_NEAR(rActual.z, rExpected.z, rTol);
}

// --- camera ---

struct ProjectionCase {
  const char* label;
  glm::vec2 screen;
  bool orthographic;
};

void PrintTo(const ProjectionCase& rCase, std::ostream* rOut) { *rOut << rCase.label; }

class CameraProjection : public WorldTest, public ::testing::WithParamInterface<ProjectionCase> {};

TEST_P(CameraProjection, APointOnTheRayOfAScreenPointProjectsBackOntoIt) {
  world.SetScreenSize(GetParam().screen);
  eng::SceneObject& object = world.CreateObject("Camera");
  object.GetTransform().SetPosition({1.0f, 8.0f, -6.0f});
  object.GetTransform().SetEulerAngles({40.0f, 15.0f, 5.0f});
  Camera& camera = object.AddComponent<Camera>();
  camera.orthographic = GetParam().orthographic;
  const glm::vec2 screen = GetParam().screen;
  for (const glm::vec2 pixel : {glm::vec2(0.0f, 0.0f), screen * 0.5f, glm::vec2(screen.x * 0.9f, screen.y * 0.2f), screen}) {
    const Ray ray = camera.ScreenPointToRay(pixel);
    EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
    for (float distance : {0.0f, 3.0f, 50.0f}) {
      const glm::vec3 back = camera.WorldToScreenPoint(ray.PointAt(distance));
      EXPECT_NEAR(back.x, pixel.x, 0.05f) << "distance " << distance;
      EXPECT_NEAR(back.y, pixel.y, 0.05f) << "distance " << distance;
      EXPECT_GT(back.z, 0.0f);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CameraProjection,
                         ::testing::Values(ProjectionCase{"Portrait", {540.0f, 960.0f}, false},
                                           ProjectionCase{"Landscape", {1920.0f, 1080.0f}, false},
                                           ProjectionCase{"OrthographicPortrait", {540.0f, 960.0f}, true}),
                         [](const auto& rInfo) { return std::string(rInfo.param.label); });

TEST_F(WorldTest, CameraLooksAlongItsPlusZWithPlusYUpAndPlusXRight) {
  world.SetScreenSize({600.0f, 400.0f});
  Camera& camera = world.CreateObject("Camera").AddComponent<Camera>();
  const glm::vec3 centre = camera.WorldToScreenPoint({0.0f, 0.0f, 10.0f});
  ExpectNear(centre, {300.0f, 200.0f, 10.0f});
  EXPECT_GT(camera.WorldToScreenPoint({1.0f, 0.0f, 10.0f}).x, 300.0f);
  EXPECT_GT(camera.WorldToScreenPoint({0.0f, 1.0f, 10.0f}).y, 200.0f);  // origin bottom-left, y up
  EXPECT_LT(camera.WorldToScreenPoint({0.0f, 0.0f, -10.0f}).z, 0.0f);   // behind
  // The top edge of the picture is fov/2 above the axis.
  const float top = 10.0f * std::tan(glm::radians(30.0f));
  EXPECT_NEAR(camera.WorldToScreenPoint({0.0f, top, 10.0f}).y, 400.0f, 0.05f);
  ExpectNear(camera.ScreenPointToRay({300.0f, 200.0f}).direction, {0.0f, 0.0f, 1.0f});
}

TEST_F(WorldTest, MainCameraIsTheFirstTaggedActiveOneElseTheFirstActiveOne) {
  EXPECT_EQ(Camera::Main(world), nullptr);
  eng::SceneObject& off = world.CreateObject("Off");
  off.AddComponent<Camera>().isMain = true;
  off.SetActive(false);
  Camera& first = world.CreateObject("First").AddComponent<Camera>();
  Camera& tagged = world.CreateObject("Tagged").AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(world), &first);
  tagged.isMain = true;
  EXPECT_EQ(Camera::Main(world), &tagged);
  world.Destroy(tagged.Owner());
  EXPECT_EQ(Camera::Main(world), &first);  // being destroyed counts as gone
}

// --- raycasts against boxes ---

class PhysicsRaycast : public WorldTest {
 public:
  BoxCollider& Box(const char* rName, glm::vec3 rPosition, glm::vec3 rSize = glm::vec3(1.0f), eng::SceneObject* rParent = nullptr) {
    eng::SceneObject& object = world.CreateObject(rName, rParent);
    object.GetTransform().SetLocalPosition(rPosition);
    BoxCollider& box = object.AddComponent<BoxCollider>();
    box.size = rSize;
    return box;
  }
};

struct BoxRayCase {
  const char* label;
  std::function<void(PhysicsRaycast&, eng::World&)> build;  // builds the scene
  Ray ray;
  float maxDistance;
  uint32_t mask;
  const char* hitName;  // nullptr: a miss
  float distance;
  glm::vec3 normal;
};

void PrintTo(const BoxRayCase& rCase, std::ostream* rOut) { *rOut << rCase.label; }

class BoxRays : public PhysicsRaycast, public ::testing::WithParamInterface<BoxRayCase> {};

TEST_P(BoxRays, HitTheNearestTakingPartCollider) {
  const BoxRayCase& c = GetParam();
  c.build(*this, world);
  const auto hit = Physics::Raycast(world, c.ray, c.maxDistance, c.mask);
  if (c.hitName == nullptr) {
    EXPECT_FALSE(hit.has_value()) << "hit " << hit->object->Name();
    return;
  }
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->object->Name(), c.hitName);
  EXPECT_EQ(hit->collider, hit->object->GetComponent<BoxCollider>());
  EXPECT_NEAR(hit->distance, c.distance, kTol);
  ExpectNear(hit->point, c.ray.PointAt(c.distance));
  ExpectNear(hit->normal, c.normal);
}

const Ray kAlongZ{{0.0f, 0.0f, -10.0f}, {0.0f, 0.0f, 1.0f}};
const uint32_t kAll = LayerMask::kAll;

INSTANTIATE_TEST_SUITE_P(
    Cases, BoxRays,
    ::testing::Values(
        BoxRayCase{"Straight", [](PhysicsRaycast& rTest, eng::World&) { rTest.Box("A", {0, 0, 0}); }, kAlongZ, 100.0f, kAll, "A",
                   9.5f, {0, 0, -1}},
        BoxRayCase{"OffCentreBox", [](PhysicsRaycast& rTest, eng::World&) { rTest.Box("A", {0, 0, 0}).center = {0, 0, 2}; },
                   kAlongZ, 100.0f, kAll, "A", 11.5f, {0, 0, -1}},
        // Turned 45 degrees about y, a corner faces the ray; right of it lies the face x - z = sqrt(0.5).
        BoxRayCase{"Rotated",
                   [](PhysicsRaycast& rTest, eng::World&) { rTest.Box("A", {0, 0, 0}).GetTransform().SetEulerAngles({0, 45, 0}); },
                   Ray{{0.2f, 0.0f, -10.0f}, {0, 0, 1}}, 100.0f, kAll, "A", 10.2f - std::sqrt(0.5f),
                   {std::sqrt(0.5f), 0, -std::sqrt(0.5f)}},
        BoxRayCase{"ScaledAlongTheRay",
                   [](PhysicsRaycast& rTest, eng::World&) { rTest.Box("A", {0, 0, 0}).GetTransform().SetLocalScale({1, 1, 6}); },
                   kAlongZ, 100.0f, kAll, "A", 7.0f, {0, 0, -1}},
        BoxRayCase{"ScaledSideways",
                   [](PhysicsRaycast& rTest, eng::World&) { rTest.Box("A", {0, 0, 0}).GetTransform().SetLocalScale({8, 1, 1}); },
                   Ray{{3.0f, 0.0f, -10.0f}, {0, 0, 1}}, 100.0f, kAll, "A", 9.5f, {0, 0, -1}},
        BoxRayCase{"UnderATurnedScaledParent",
                   [](PhysicsRaycast& rTest, eng::World& rWorld) {
                     eng::SceneObject& parent = rWorld.CreateObject("Parent");
                     parent.GetTransform().SetPosition({0, 0, 5});
                     parent.GetTransform().SetEulerAngles({0, 90, 0});
                     parent.GetTransform().SetLocalScale({2, 2, 2});
                     rTest.Box("Child", {1, 0, 0}, glm::vec3(1.0f), &parent);  // local +x is world -z
                   },
                   kAlongZ, 100.0f, kAll, "Child", 12.0f, {0, 0, -1}},
        BoxRayCase{"FromTheSide", [](PhysicsRaycast& rTest, eng::World&) { rTest.Box("A", {0, 0, 0}, {2, 2, 2}); },
                   Ray{{-5.0f, 0.5f, 0.0f}, {1, 0, 0}}, 100.0f, kAll, "A", 4.0f, {-1, 0, 0}},
        BoxRayCase{"PassesBeside", [](PhysicsRaycast& rTest, eng::World&) { rTest.Box("A", {0, 0, 0}); },
                   Ray{{0.6f, 0.0f, -10.0f}, {0, 0, 1}}, 100.0f, kAll, nullptr, 0, {}},
        BoxRayCase{"BehindTheOrigin", [](PhysicsRaycast& rTest, eng::World&) { rTest.Box("A", {0, 0, -20}); }, kAlongZ, 100.0f,
                   kAll, nullptr, 0, {}},
        BoxRayCase{"StartsInside", [](PhysicsRaycast& rTest, eng::World&) { rTest.Box("A", {0, 0, -10}); }, kAlongZ, 100.0f, kAll,
                   nullptr, 0, {}},
        BoxRayCase{"BeyondMaxDistance", [](PhysicsRaycast& rTest, eng::World&) { rTest.Box("A", {0, 0, 0}); }, kAlongZ, 9.0f,
                   kAll, nullptr, 0, {}},
        BoxRayCase{"LayerMaskedOut",
                   [](PhysicsRaycast& rTest, eng::World&) { rTest.Box("A", {0, 0, 0}).Owner().SetLayer(LayerMask::NameToLayer("Paper")); },
                   kAlongZ, 100.0f, LayerMask::GetMask({"Cloth"}), nullptr, 0, {}},
        BoxRayCase{"LayerInMask",
                   [](PhysicsRaycast& rTest, eng::World&) {
                     rTest.Box("Near", {0, 0, -2}).Owner().SetLayer(LayerMask::NameToLayer("Paper"));
                     rTest.Box("Far", {0, 0, 2}).Owner().SetLayer(LayerMask::NameToLayer("Cloth"));
                   },
                   kAlongZ, 100.0f, LayerMask::GetMask({"Cloth"}), "Far", 11.5f, {0, 0, -1}},
        BoxRayCase{"InactiveParent",
                   [](PhysicsRaycast& rTest, eng::World& rWorld) {
                     eng::SceneObject& parent = rWorld.CreateObject("Parent");
                     rTest.Box("A", {0, 0, 0}, glm::vec3(1.0f), &parent);
                     parent.SetActive(false);
                   },
                   kAlongZ, 100.0f, kAll, nullptr, 0, {}},
        BoxRayCase{"DisabledColliderLetsTheRayThrough",
                   [](PhysicsRaycast& rTest, eng::World&) {
                     rTest.Box("Near", {0, 0, -2}).enabled = false;
                     rTest.Box("Far", {0, 0, 2});
                   },
                   kAlongZ, 100.0f, kAll, "Far", 11.5f, {0, 0, -1}},
        BoxRayCase{"BeingDestroyed",
                   [](PhysicsRaycast& rTest, eng::World& rWorld) {
                     rWorld.Destroy(rTest.Box("Near", {0, 0, -2}).Owner());
                     rTest.Box("Far", {0, 0, 2});
                   },
                   kAlongZ, 100.0f, kAll, "Far", 11.5f, {0, 0, -1}},
        // The nearer box is created last: order must not decide, distance does.
        BoxRayCase{"NearestOfTwo",
                   [](PhysicsRaycast& rTest, eng::World&) {
                     rTest.Box("Far", {0, 0, 3});
                     rTest.Box("Near", {0, 0, 1});
                   },
                   kAlongZ, 100.0f, kAll, "Near", 10.5f, {0, 0, -1}}),
    [](const auto& rInfo) { return std::string(rInfo.param.label); });

TEST_F(PhysicsRaycast, ARayThroughTheCameraHitsTheBoxUnderTheScreenPoint) {
  world.SetScreenSize({540.0f, 960.0f});
  eng::SceneObject& eye = world.CreateObject("Camera");
  eye.GetTransform().SetPosition({0.0f, 10.0f, -10.0f});
  eye.GetTransform().SetEulerAngles({45.0f, 0.0f, 0.0f});
  Camera& camera = eye.AddComponent<Camera>();
  BoxCollider& box = Box("Table", {2.0f, 0.0f, 1.0f}, {1.0f, 0.2f, 1.0f});
  const glm::vec3 pixel = camera.WorldToScreenPoint(box.WorldCenter());
  const auto hit = Physics::Raycast(world, camera.ScreenPointToRay(glm::vec2(pixel)));
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->collider, &box);
  ExpectNear(hit->normal, {0, 1, 0});  // seen from above, it is the top face
}

// --- mesh colliders ---

TEST_F(PhysicsRaycast, AMeshTriangleIsHitFromBothSides) {
  eng::SceneObject& sheet = world.CreateObject("Sheet");
  sheet.GetTransform().SetPosition({0.0f, 1.0f, 0.0f});
  sheet.GetTransform().SetLocalScale({2.0f, 1.0f, 2.0f});
  MeshCollider& mesh = sheet.AddComponent<MeshCollider>();
  // One flat quad of two triangles in the local xz plane, 2x2 wide before scaling.
  ASSERT_TRUE(mesh.SetTriangles({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}}, {0, 1, 2, 0, 2, 3}));
  ExpectNear(mesh.WorldCenter(), {0.0f, 1.0f, 0.0f});
  for (const float from : {5.0f, -5.0f}) {
    const Ray ray{{1.5f, from, 1.0f}, {0.0f, from > 0 ? -1.0f : 1.0f, 0.0f}};
    const auto hit = Physics::Raycast(world, ray);
    ASSERT_TRUE(hit.has_value()) << "from y " << from;
    EXPECT_EQ(hit->collider, &mesh);
    EXPECT_NEAR(hit->distance, std::abs(from - 1.0f), kTol);
    ExpectNear(hit->point, {1.5f, 1.0f, 1.0f});
    ExpectNear(hit->normal, {0.0f, from > 0 ? 1.0f : -1.0f, 0.0f});  // facing the ray
  }
  // Outside the scaled quad (it reaches x = 2), and along its plane.
  EXPECT_FALSE(Physics::Raycast(world, Ray{{2.5f, 5.0f, 0.0f}, {0, -1, 0}}).has_value());
  EXPECT_FALSE(Physics::Raycast(world, Ray{{-5.0f, 1.0f, 0.0f}, {1, 0, 0}}).has_value());
}

TEST(PhysicsMesh, RefusesIndicesThatNameNoVertexAndKeepsTheOldMesh) {
  eng::World world;
  MeshCollider& mesh = world.CreateObject("Sheet").AddComponent<MeshCollider>();
  ASSERT_TRUE(mesh.SetTriangles({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2}));
  EXPECT_FALSE(mesh.SetTriangles({{0, 0, 0}, {1, 0, 0}}, {0, 1, 2}));
  EXPECT_FALSE(mesh.SetTriangles({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1}));
  EXPECT_EQ(mesh.Indices().size(), 3u);
  EXPECT_EQ(mesh.Vertices().size(), 3u);
}

// --- layers ---

TEST(PhysicsLayers, TheGamesLayersAreNamedAndUnknownNamesAreReported) {
  eng::LogCapture log;
  EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
  EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
  EXPECT_EQ(LayerMask::NameToLayer("Cloth"), 8);
  EXPECT_EQ(LayerMask::NameToLayer("Paper"), 9);
  EXPECT_EQ(LayerMask::NameToLayer("Nowhere"), -1);
  EXPECT_EQ(LayerMask::GetMask({"Cloth", "Paper"}), (1u << 8) | (1u << 9));
  EXPECT_EQ(LayerMask::GetMask({"Cloth", "Nowhere"}), 1u << 8);
  EXPECT_TRUE(log.Contains("no layer is named 'Nowhere'", eng::ELogLevel::Error));
  EXPECT_FALSE(LayerMask::SetLayerName(32, "TooFar"));
  EXPECT_FALSE(LayerMask::SetLayerName(3, "Cloth"));  // taken by 8
  EXPECT_FALSE(LayerMask::Contains(LayerMask::kAll, 40));
}

// --- asset documents ---

class PhysicsDocuments : public AssetsTest {
 protected:
  PhysicsDocuments() { eng::RegisterPhysicsComponents(); }
};

TEST_F(PhysicsDocuments, CameraAndBoxFieldsLoadAndClone) {
  files.Write("Rig.json", R"({ "name": "Rig", "layer": 8, "children": [
    { "name": "Eye", "components": [ { "type": "Camera", "fov": 45, "near": 0.5, "far": 80, "orthographic": true,
                                       "size": 7, "isMain": true } ] },
    { "name": "Block", "components": [ { "type": "BoxCollider", "center": [0, 1, 0], "size": [2, 3, 4] } ] } ] })");
  eng::TemplateRef rig = store.LoadTemplate("Rig");
  ASSERT_NE(rig, nullptr) << (Errors().empty() ? "" : Errors().front());
  eng::SceneObject* live = store.Instantiate(rig);
  ASSERT_NE(live, nullptr);
  const Camera* camera = live->Find("Eye")->GetComponent<Camera>();
  ASSERT_NE(camera, nullptr);
  EXPECT_FLOAT_EQ(camera->fov, 45.0f);
  EXPECT_FLOAT_EQ(camera->nearClip, 0.5f);
  EXPECT_FLOAT_EQ(camera->farClip, 80.0f);
  EXPECT_TRUE(camera->orthographic);
  EXPECT_FLOAT_EQ(camera->size, 7.0f);
  EXPECT_TRUE(camera->isMain);
  const BoxCollider* box = live->Find("Block")->GetComponent<BoxCollider>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->center, glm::vec3(0, 1, 0));
  EXPECT_EQ(box->size, glm::vec3(2, 3, 4));
  EXPECT_EQ(Camera::Main(world), camera);
}

TEST_F(PhysicsDocuments, BadValuesFailNamingTheField) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({ "type": "Camera", "fov": 180 })", "assets/Bad.json: /components/0/fov: must lie between 0 and 180 degrees"},
      {R"({ "type": "Camera", "near": 0 })", "assets/Bad.json: /components/0/near: must be greater than 0"},
      {R"({ "type": "Camera", "size": -1 })", "assets/Bad.json: /components/0/size: must be greater than 0"},
      {R"({ "type": "BoxCollider", "size": [1, -1, 1] })", "assets/Bad.json: /components/0/size: must not be negative"},
      {R"({ "type": "BoxCollider", "radius": 1 })", "assets/Bad.json: /components/0/radius: unknown field 'radius'"},
  };
  for (const auto& [component, error] : cases) {
    SCOPED_TRACE(component);
    TempAssets folder;
    eng::ResourcesStore badStore(world, folder.Root());
    folder.Write("Bad.json", R"({ "name": "Bad", "components": [ )" + component + " ] }");
    log.Clear();
    EXPECT_EQ(badStore.LoadTemplate("Bad"), nullptr);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0].rfind(error, 0), 0u) << Errors()[0];
  }
}

}  // namespace
}  // namespace enginetest
