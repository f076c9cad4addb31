// Camera projection and raycasts against box and mesh colliders: the round trip screen -> ray ->
// screen, ray cases through transformed boxes, layer masks and activity, two-sided triangles, and the
// camera and collider fields of asset documents.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/assets/component_registry.h"
#include "engine/physics/physics.h"
#include "engine/random.h"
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

// Absolute tolerance in world units. It is the default for ExpectNear and is also used for the
// raycast distances; checks in pixels or against exact geometry pass their own.
constexpr float kTol = 1e-3f;

// Compares each axis on its own, so a failure shows which component is off. The checks are
// non-fatal, and the calling test carries on after a mismatch.
void ExpectNear(const glm::vec3& rActual, const glm::vec3& rExpected, float rTol = kTol) {
  EXPECT_NEAR(rActual.x, rExpected.x, rTol);
  EXPECT_NEAR(rActual.y, rExpected.y, rTol);
  EXPECT_NEAR(rActual.z, rExpected.z, rTol);
}

// --- camera ---

struct ProjectionCase {
  // Becomes the last part of the generated test name, so it has to be unique within the suite and
  // made only of letters, digits and underscores.
  const char* label;
  glm::vec2 screen;
  bool orthographic;
};

// gtest finds this through argument-dependent lookup and prints the label in failure messages;
// without it, the struct would be dumped as raw bytes.
void PrintTo(const ProjectionCase& rCase, std::ostream* rOut) { *rOut << rCase.label; }

class CameraProjection : public WorldTest, public ::testing::WithParamInterface<ProjectionCase> {};

// Turns a pixel into a ray and projects points along that ray back to the screen. The two camera
// methods are tested only against each other here, so an error they share would pass; the fixed
// expectations are in the next test.
TEST_P(CameraProjection, APointOnTheRayOfAScreenPointProjectsBackOntoIt) {
  world.SetScreenSize(GetParam().screen);
  eng::SceneObject& object = world.CreateObject("Camera");
  object.GetTransform().SetPosition({1.0f, 8.0f, -6.0f});
  // Turning about all three axes makes a swapped axis or a wrong rotation order in one direction
  // of the conversion show up.
  object.GetTransform().SetEulerAngles({40.0f, 15.0f, 5.0f});
  Camera& camera = object.AddComponent<Camera>();
  camera.orthographic = GetParam().orthographic;
  const glm::vec2 screen = GetParam().screen;
  // Two opposite corners, the centre and one point off both diagonals. For the 540 x 960 screen
  // these are (0, 0), (270, 480), (486, 192) and (540, 960).
  for (const glm::vec2 pixel : {glm::vec2(0.0f, 0.0f), screen * 0.5f, glm::vec2(screen.x * 0.9f, screen.y * 0.2f), screen}) {
    const Ray ray = camera.ScreenPointToRay(pixel);
    EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
    // Distance 0 is the ray's own origin. With the depth check below, it requires the ray to start
    // in front of the camera and not at the eye, where a perspective projection has no defined
    // pixel.
    for (float distance : {0.0f, 3.0f, 50.0f}) {
      const glm::vec3 back = camera.WorldToScreenPoint(ray.PointAt(distance));
      // The tolerance is a twentieth of a pixel, because x and y of the result are in pixels and
      // not in world units.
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
  // x and y are the middle of the 600 x 400 screen; z is the distance in front of the camera in
  // world units, here 10, not a normalised depth.
  ExpectNear(centre, {300.0f, 200.0f, 10.0f});
  EXPECT_GT(camera.WorldToScreenPoint({1.0f, 0.0f, 10.0f}).x, 300.0f);
  EXPECT_GT(camera.WorldToScreenPoint({0.0f, 1.0f, 10.0f}).y, 200.0f);  // origin bottom-left, y up
  EXPECT_LT(camera.WorldToScreenPoint({0.0f, 0.0f, -10.0f}).z, 0.0f);   // behind
  // The top edge of the picture is fov/2 above the axis.
  const float top = 10.0f * std::tan(glm::radians(30.0f));
  // The 30 degrees are half of a default vertical field of view of 60. At depth 10 the top edge is
  // at 10 * tan(30) = 5.77, which must land on the screen height of 400.
  EXPECT_NEAR(camera.WorldToScreenPoint({0.0f, top, 10.0f}).y, 400.0f, 0.05f);
  ExpectNear(camera.ScreenPointToRay({300.0f, 200.0f}).direction, {0.0f, 0.0f, 1.0f});
}

TEST_F(WorldTest, MainCameraIsTheFirstTaggedActiveOneElseTheFirstActiveOne) {
  // A world without cameras gives a null pointer, so callers have to check the result.
  EXPECT_EQ(Camera::Main(world), nullptr);
  eng::SceneObject& off = world.CreateObject("Off");
  // Created first and tagged, this camera would win by either rule; only its inactive object rules
  // it out.
  off.AddComponent<Camera>().isMain = true;
  off.SetActive(false);
  Camera& first = world.CreateObject("First").AddComponent<Camera>();
  Camera& tagged = world.CreateObject("Tagged").AddComponent<Camera>();
  // No active camera is tagged yet, so creation order decides. Tagging the later one below must
  // then override that order.
  EXPECT_EQ(Camera::Main(world), &first);
  tagged.isMain = true;
  EXPECT_EQ(Camera::Main(world), &tagged);
  world.Destroy(tagged.Owner());
  EXPECT_EQ(Camera::Main(world), &first);  // being destroyed counts as gone
}

// --- raycasts against boxes ---

class PhysicsRaycast : public WorldTest {
 public:
  // Adds an object with one box collider and returns the collider, so that a case can go on to
  // change its centre, transform, layer or enabled flag. The position is relative to the parent,
  // if there is one, and the size is taken before scaling. It is public because the scene-building
  // lambdas call it from outside the class.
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
  // Runs inside the test body, after the fixture has made its world, so the table itself holds no
  // scene objects. The world is passed along for cases that need a parent or destroy something.
  std::function<void(PhysicsRaycast&, eng::World&)> build;  // builds the scene
  Ray ray;
  float maxDistance;
  uint32_t mask;
  const char* hitName;  // nullptr: a miss
  // Distance and normal are read only when a hit is expected; the cases that miss fill them with
  // zeros.
  float distance;
  glm::vec3 normal;
};

void PrintTo(const BoxRayCase& rCase, std::ostream* rOut) { *rOut << rCase.label; }

class BoxRays : public PhysicsRaycast, public ::testing::WithParamInterface<BoxRayCase> {};

// Builds the scene of the case, casts one ray and compares every field of the hit with the table
// row.
TEST_P(BoxRays, HitTheNearestTakingPartCollider) {
  const BoxRayCase& c = GetParam();
  c.build(*this, world);
  const auto hit = Physics::Raycast(world, c.ray, c.maxDistance, c.mask);
  if (c.hitName == nullptr) {
    // The streamed text is evaluated only if the expectation fails, that is, when there is a hit,
    // so the optional is not dereferenced while empty.
    EXPECT_FALSE(hit.has_value()) << "hit " << hit->object->Name();
    return;
  }
  // Has to be the fatal form, since the lines below dereference the optional.
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->object->Name(), c.hitName);
  EXPECT_EQ(hit->collider, hit->object->GetComponent<BoxCollider>());
  EXPECT_NEAR(hit->distance, c.distance, kTol);
  // The expected point is derived from the expected distance, so the point and the distance of a
  // hit must agree with each other.
  ExpectNear(hit->point, c.ray.PointAt(c.distance));
  ExpectNear(hit->normal, c.normal);
}

// Starting at z = -10 with a unit direction, the distance to a face is its z plus 10: the near
// face of a unit box at the origin is at -0.5, which gives 9.5.
const Ray kAlongZ{{0.0f, 0.0f, -10.0f}, {0.0f, 0.0f, 1.0f}};
const uint32_t kAll = LayerMask::kAll;

// Further distances follow the same sum. A centre offset of 2 puts the near face at 1.5, hence
// 11.5; a z scale of 6 puts it at -3, hence 7. In the sideways case the ray at x = 3 hits only
// because a scale of 8 widens the box to 4 on each side. BeyondMaxDistance allows 9 where the face
// is at 9.5, and in StartsInside the box surrounds the ray's origin, which counts as a miss.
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
                     // The parent's scale doubles the offset to 2 and its turn points it to -z, so
                     // the child's centre is at z = 5 - 2 = 3. Its half size is also doubled, to
                     // 1, so the near face is at z = 2 and the distance is 12.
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
                     // Without the mask this box would be hit first, at 7.5. The expected 11.5
                     // shows that a masked-out collider does not block what is behind it.
                     rTest.Box("Near", {0, 0, -2}).Owner().SetLayer(LayerMask::NameToLayer("Paper"));
                     rTest.Box("Far", {0, 0, 2}).Owner().SetLayer(LayerMask::NameToLayer("Cloth"));
                   },
                   kAlongZ, 100.0f, LayerMask::GetMask({"Cloth"}), "Far", 11.5f, {0, 0, -1}},
        BoxRayCase{"InactiveParent",
                   [](PhysicsRaycast& rTest, eng::World& rWorld) {
                     eng::SceneObject& parent = rWorld.CreateObject("Parent");
                     rTest.Box("A", {0, 0, 0}, glm::vec3(1.0f), &parent);
                     // Only the parent is switched off. The child's own flag is untouched, so the
                     // raycast has to take the activity of ancestors into account.
                     parent.SetActive(false);
                   },
                   kAlongZ, 100.0f, kAll, nullptr, 0, {}},
        BoxRayCase{"DisabledColliderLetsTheRayThrough",
                   [](PhysicsRaycast& rTest, eng::World&) {
                     // Here the object stays active and only the component is disabled, which must
                     // be enough to take the box out of the raycast.
                     rTest.Box("Near", {0, 0, -2}).enabled = false;
                     rTest.Box("Far", {0, 0, 2});
                   },
                   kAlongZ, 100.0f, kAll, "Far", 11.5f, {0, 0, -1}},
        BoxRayCase{"BeingDestroyed",
                   [](PhysicsRaycast& rTest, eng::World& rWorld) {
                     // The ray is cast right after this call, with no world update between, so an
                     // object must stop taking part as soon as its destruction is requested.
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

// Joins both halves of the file: a world point is projected to a pixel, the pixel is turned into a
// ray, and the ray must hit the box the point came from.
TEST_F(PhysicsRaycast, ARayThroughTheCameraHitsTheBoxUnderTheScreenPoint) {
  world.SetScreenSize({540.0f, 960.0f});
  eng::SceneObject& eye = world.CreateObject("Camera");
  eye.GetTransform().SetPosition({0.0f, 10.0f, -10.0f});
  // A positive turn about x tilts the view downward; from (0, 10, -10), 45 degrees aims it at the
  // origin.
  eye.GetTransform().SetEulerAngles({45.0f, 0.0f, 0.0f});
  Camera& camera = eye.AddComponent<Camera>();
  // The top face is at y = 0.1. The line from the eye to the box's centre gets there at about x =
  // 1.98, z = 0.89, inside the 1 x 1 top, so it enters through that face and not through a side.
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
  // The scale stretches the quad to 2 units either way in x and z. The rays below go down at x =
  // 1.5, which the unscaled quad would not reach.
  sheet.GetTransform().SetLocalScale({2.0f, 1.0f, 2.0f});
  MeshCollider& mesh = sheet.AddComponent<MeshCollider>();
  // One flat quad of two triangles in the local xz plane, 2x2 wide before scaling.
  ASSERT_TRUE(mesh.SetTriangles({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}}, {0, 1, 2, 0, 2, 3}));
  ExpectNear(mesh.WorldCenter(), {0.0f, 1.0f, 0.0f});
  for (const float from : {5.0f, -5.0f}) {
    // The direction always points at the sheet's plane, y = 1, so the distance is 4 from above and
    // 6 from below.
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
  // This ray lies in the sheet's plane, parallel to both triangles, so it has no single crossing
  // point and counts as a miss.
  EXPECT_FALSE(Physics::Raycast(world, Ray{{-5.0f, 1.0f, 0.0f}, {1, 0, 0}}).has_value());
}

TEST(PhysicsMesh, RefusesIndicesThatNameNoVertexAndKeepsTheOldMesh) {
  eng::World world;
  MeshCollider& mesh = world.CreateObject("Sheet").AddComponent<MeshCollider>();
  ASSERT_TRUE(mesh.SetTriangles({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2}));
  // Index 2 needs a third vertex, and there are only two.
  EXPECT_FALSE(mesh.SetTriangles({{0, 0, 0}, {1, 0, 0}}, {0, 1, 2}));
  // Two indices do not make a whole triangle, although each of them names a vertex.
  EXPECT_FALSE(mesh.SetTriangles({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1}));
  // The refused calls carried two vertices and two indices, so a count of three in both lists
  // shows that neither call replaced even part of the old mesh.
  EXPECT_EQ(mesh.Indices().size(), 3u);
  EXPECT_EQ(mesh.Vertices().size(), 3u);
}

// Every triangle tested in index order, with the collider's own tie rule: the reference the boxed
// runs of triangles must agree with.
std::optional<float> NearestByEveryTriangle(const MeshCollider& rMesh, const Ray& rLocalRay) {
  std::optional<float> best;
  const auto& v = rMesh.Vertices();
  const auto& i = rMesh.Indices();
  // Testing k + 2 against the size keeps all three reads in range and handles an empty list
  // without unsigned underflow.
  for (size_t k = 0; k + 2 < i.size(); k += 3) {
    const glm::vec3 e1 = v[i[k + 1]] - v[i[k]];
    const glm::vec3 e2 = v[i[k + 2]] - v[i[k]];
    // Moller-Trumbore: solves origin + t * direction = v0 + u * e1 + w * e2. For the triangle
    // (0,0,0), (1,0,0), (0,0,1) and a ray straight down from (0.25, 2, 0.25), p is (-1, 0, 0), det
    // is -1, u and w are 0.25, and t is 2.
    const glm::vec3 p = glm::cross(rLocalRay.direction, e2);
    const float det = glm::dot(e1, p);
    // A determinant near zero means a ray parallel to the triangle or a triangle without area;
    // skipping it avoids the division. Taking the absolute value keeps hits from both sides.
    if (std::abs(det) < 1e-12f) continue;
    const glm::vec3 s = rLocalRay.origin - v[i[k]];
    const float u = glm::dot(s, p) / det;
    const glm::vec3 q = glm::cross(s, e1);
    const float w = glm::dot(rLocalRay.direction, q) / det;
    const float t = glm::dot(e2, q) / det;
    // Edges count as inside, so a ray exactly on an edge shared by two triangles is not lost
    // between them. A negative t lies behind the origin.
    if (u < 0.0f || u > 1.0f || w < 0.0f || u + w > 1.0f || t < 0.0f) continue;
    // The strict comparison keeps the earlier triangle when two are equally near.
    if (!best || t < *best) best = t;
  }
  return best;
}

// A rolled-up sheet: 31 rows of 21 vertices curled about x, the shape the cloth rolls show.
void RolledSheet(std::vector<glm::vec3>& rVertices, std::vector<uint32_t>& rIndices) {
  // Appends to both vectors, and the indices count from 0, so the vertex vector must be empty on
  // entry. The 30 steps of 0.35 radians make about 1.7 turns, so the sheet overlaps itself and one
  // ray can cross several layers.
  for (int r = 0; r <= 30; ++r) {
    const float angle = 0.35f * static_cast<float>(r);
    // Shrinks from 0.15 to 0.03 and so never reaches zero, which would collapse a row into a line
    // on the axis.
    const float radius = 0.15f - 0.004f * static_cast<float>(r);
    for (int c = 0; c <= 20; ++c) {
      rVertices.push_back({0.05f * static_cast<float>(c), radius * (1.0f - std::cos(angle)), radius * std::sin(angle)});
    }
  }
  for (uint32_t r = 0; r < 30; ++r) {
    for (uint32_t c = 0; c < 20; ++c) {
      // Vertices are stored row by row, 21 to a row, so k + 21 is the same column in the next row.
      // Row 1, column 2 gives k = 23 and the triangles (23, 44, 24) and (24, 44, 45). The largest
      // index is 628 + 22 = 650, the last of the 651 vertices.
      const uint32_t k = r * 21 + c;
      rIndices.insert(rIndices.end(), {k, k + 21, k + 1, k + 1, k + 21, k + 22});
    }
  }
}

TEST_F(PhysicsRaycast, AMeshAnswersEveryRayAsTestingEveryTriangleWould) {
  eng::SceneObject& sheet = world.CreateObject("Sheet");
  sheet.GetTransform().SetPosition({0.3f, 0.0f, -0.2f});
  // The sheet is moved and turned but not scaled. That keeps lengths the same in local and world
  // space, so the reference distance below can be compared directly with the collider's.
  sheet.GetTransform().SetEulerAngles({0.0f, 30.0f, 0.0f});
  MeshCollider& mesh = sheet.AddComponent<MeshCollider>();
  std::vector<glm::vec3> vertices;
  std::vector<uint32_t> indices;
  RolledSheet(vertices, indices);
  ASSERT_TRUE(mesh.SetTriangles(vertices, indices));
  eng::Random random;
  // A fixed seed repeats the same rays on each run, which the bounds on the hit count at the end
  // rely on.
  random.Seed(11);
  int hits = 0;
  for (int n = 0; n < 1000; ++n) {
    // From a ball around the sheet toward a point near it (every other ray near one of its
    // vertices): hits, grazes along edges and misses.
    glm::vec3 target(random.Range(-0.2f, 1.4f), random.Range(-0.1f, 0.4f), random.Range(-0.4f, 0.5f));
    if (n % 2 == 0) {
      const glm::vec3 vertex = vertices[static_cast<size_t>(random.Range(0, static_cast<int>(vertices.size()) - 1))];
      // Vertices are local, so the chosen one is first taken to world space. The single random
      // number shifts all three axes equally, by at most 0.01.
      target = sheet.GetTransform().TransformPoint(vertex) + glm::vec3(random.Range(-0.01f, 0.01f));
    }
    glm::vec3 from(random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f));
    // Starts 3 units from the target in a random direction, which is well outside the sheet, about
    // 1 unit long.
    from = target + glm::normalize(from) * 3.0f;
    const Ray ray{from, glm::normalize(target - from)};
    // Asks the collider directly, without the world's search over objects. The limit of 1000 is
    // far beyond the ray's target, so it rejects nothing the reference would accept.
    const auto hit = mesh.Intersect(ray, 1000.0f);
    const glm::mat4 toLocal = sheet.GetTransform().WorldToLocal();
    // The fourth component is 1 for the origin, so that the translation applies, and 0 for the
    // direction, which must only be turned.
    const Ray local{glm::vec3(toLocal * glm::vec4(ray.origin, 1.0f)), glm::vec3(toLocal * glm::vec4(ray.direction, 0.0f))};
    const std::optional<float> expected = NearestByEveryTriangle(mesh, local);
    // Stops at the first disagreement and names the ray. It also ensures that the expected value
    // exists before it is dereferenced below.
    ASSERT_EQ(hit.has_value(), expected.has_value()) << "ray " << n;
    if (hit) {
      ++hits;
      EXPECT_NEAR(hit->distance, *expected, 1e-5f) << "ray " << n;
    }
  }
  // Guards against an empty comparison: with nearly all hits or nearly all misses, the two methods
  // could agree without being tested. More than 450 hits and more than 25 misses are required.
  EXPECT_GT(hits, 450);
  EXPECT_LT(hits, 975);
}

TEST_F(PhysicsRaycast, AFlatSheetIsHitStraightDownAndAlongItsEdgeNotAtAll) {
  MeshCollider& mesh = world.CreateObject("Flat").AddComponent<MeshCollider>();
  std::vector<glm::vec3> vertices;
  std::vector<uint32_t> indices;
  // The same 31 x 21 grid and index pattern as the rolled sheet, but laid flat at y = 0, spanning
  // x from 0 to 1 and z from 0 to 1.5.
  for (int r = 0; r <= 30; ++r) {
    for (int c = 0; c <= 20; ++c) vertices.push_back({0.05f * static_cast<float>(c), 0.0f, 0.05f * static_cast<float>(r)});
  }
  for (uint32_t r = 0; r < 30; ++r) {
    for (uint32_t c = 0; c < 20; ++c) {
      const uint32_t k = r * 21 + c;
      indices.insert(indices.end(), {k, k + 21, k + 1, k + 1, k + 21, k + 22});
    }
  }
  ASSERT_TRUE(mesh.SetTriangles(vertices, indices));
  // A zero-thickness box still lets a ray straight down through.
  const auto down = mesh.Intersect(Ray{{0.52f, 2.0f, 1.13f}, {0, -1, 0}}, 1000.0f);
  ASSERT_TRUE(down.has_value());
  EXPECT_NEAR(down->distance, 2.0f, 1e-6f);
  // z = 1.6 is just past the last row at 1.5.
  EXPECT_FALSE(mesh.Intersect(Ray{{0.52f, 2.0f, 1.6f}, {0, -1, 0}}, 1000.0f).has_value());
  EXPECT_FALSE(mesh.Intersect(Ray{{0.52f, 2.0f, 1.13f}, {0, -1, 0}}, 1.5f).has_value());  // out of reach
}

// --- layers ---

TEST(PhysicsLayers, TheGamesLayersAreNamedAndUnknownNamesAreReported) {
  // Must exist before the lookups, so that the error about the unknown name is captured.
  eng::LogCapture log;
  EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
  EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
  EXPECT_EQ(LayerMask::NameToLayer("Cloth"), 8);
  EXPECT_EQ(LayerMask::NameToLayer("Paper"), 9);
  EXPECT_EQ(LayerMask::NameToLayer("Nowhere"), -1);
  EXPECT_EQ(LayerMask::GetMask({"Cloth", "Paper"}), (1u << 8) | (1u << 9));
  // An unknown name adds no bit and leaves the others in place; its index of -1 must not be used
  // as a shift count.
  EXPECT_EQ(LayerMask::GetMask({"Cloth", "Nowhere"}), 1u << 8);
  EXPECT_TRUE(log.Contains("no layer is named 'Nowhere'", eng::ELogLevel::Error));
  // A mask has 32 bits, so valid layers run from 0 to 31.
  EXPECT_FALSE(LayerMask::SetLayerName(32, "TooFar"));
  // A name may belong to one layer only, otherwise looking it up would have two answers.
  EXPECT_FALSE(LayerMask::SetLayerName(3, "Cloth"));  // taken by 8
  // Even the full mask has no bit 40. The range has to be checked first, because shifting a 32-bit
  // value that far is undefined.
  EXPECT_FALSE(LayerMask::Contains(LayerMask::kAll, 40));
}

// --- asset documents ---

class PhysicsDocuments : public AssetsTest {
 protected:
  // Makes the type names Camera and BoxCollider known before a test loads a document. It runs once
  // for each test of this fixture, so registering again must be harmless.
  PhysicsDocuments() { eng::RegisterPhysicsComponents(); }
};

TEST_F(PhysicsDocuments, CameraAndBoxFieldsLoadAndClone) {
  // The document's "near" and "far" are read back below as nearClip and farClip.
  files.Write("Rig.json", R"({ "name": "Rig", "layer": 8, "children": [
    { "name": "Eye", "components": [ { "type": "Camera", "fov": 45, "near": 0.5, "far": 80, "orthographic": true,
                                       "size": 7, "isMain": true } ] },
    { "name": "Block", "components": [ { "type": "BoxCollider", "center": [0, 1, 0], "size": [2, 3, 4] } ] } ] })");
  eng::TemplateRef rig = store.LoadTemplate("Rig");
  // Shows the first load error in the failure message; the check for an empty list is needed
  // because front() on one is undefined.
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
  // The main camera is the live instance's component, so the one described by the loaded template
  // is not picked up as a camera of the world.
  EXPECT_EQ(Camera::Main(world), camera);
}

TEST_F(PhysicsDocuments, BadValuesFailNamingTheField) {
  // Each pair holds a component's JSON and the start of the error it must cause. The limits
  // themselves are refused: a fov of exactly 180 and a near of exactly 0 both fail.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({ "type": "Camera", "fov": 180 })", "assets/Bad.json: /components/0/fov: must lie between 0 and 180 degrees"},
      {R"({ "type": "Camera", "near": 0 })", "assets/Bad.json: /components/0/near: must be greater than 0"},
      {R"({ "type": "Camera", "size": -1 })", "assets/Bad.json: /components/0/size: must be greater than 0"},
      {R"({ "type": "BoxCollider", "size": [1, -1, 1] })", "assets/Bad.json: /components/0/size: must not be negative"},
      {R"({ "type": "BoxCollider", "radius": 1 })", "assets/Bad.json: /components/0/radius: unknown field 'radius'"},
  };
  for (const auto& [component, error] : cases) {
    SCOPED_TRACE(component);
    // Each case gets its own folder and store, because all of them use the name Bad and must not
    // see an earlier case's file or result.
    TempAssets folder;
    eng::ResourcesStore badStore(world, folder.Root());
    folder.Write("Bad.json", R"({ "name": "Bad", "components": [ )" + component + " ] }");
    // Drops the messages of earlier cases, so that the count below covers this load only.
    log.Clear();
    EXPECT_EQ(badStore.LoadTemplate("Bad"), nullptr);
    // Exactly one error is allowed, so a bad field must not set off follow-up messages. The fatal
    // form also protects the [0] below.
    ASSERT_EQ(Errors().size(), 1u);
    // rfind with position 0 matches only at the start of the string, so the message must begin
    // with the expected text but may go on after it.
    EXPECT_EQ(Errors()[0].rfind(error, 0), 0u) << Errors()[0];
  }
}

}  // namespace
}  // namespace enginetest
