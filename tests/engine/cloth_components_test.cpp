// The cloth simulation on scene objects: bodies start disabled and stand still until enabled, a
// cleared body starts again from its rest shape, the renderer writes the moving sheet into the mesh
// only while body and renderer are on, a collider makes its sheet an obstacle another sheet comes to
// rest on, and a switched-off solver stops every sheet. Frames of the headless clock drive the solver
// through the World's physics stage.
#include <gtest/gtest.h>

#include <vector>

#include "clothsim/clothsim.h"
#include "engine/cloth/cloth_components.h"
#include "engine/physics/physics.h"
#include "engine/scene3d/scene3d.h"
#include "world_fixture.h"

namespace enginetest {
namespace {

constexpr int kRows = 11;
constexpr int kColumns = 9;
constexpr float kCell = 0.05f;

class ClothComponents : public WorldTest {
 protected:
  ClothComponents() {
    eng::SceneObject& object = world.CreateObject("Solver");
    solver = &object.AddComponent<eng::ClothSolver>();
  }

  // A flat sheet at rHeight with all four parts, its rest shape given, as a cloth roll does.
  eng::SceneObject& Sheet(const char* rName, float rHeight, glm::vec2 rAt = glm::vec2(0.0f)) {
    eng::SceneObject& object = world.CreateObject(rName);
    object.GetTransform().SetPosition({rAt.x, rHeight, rAt.y});
    eng::MeshHolder& holder = object.AddComponent<eng::MeshHolder>();
    const std::vector<glm::vec3> flat = clothsim::MakeFlatGrid(kRows, kColumns, kCell);
    eng::Mesh& mesh = holder.GetMesh();
    mesh.SetPositions(flat);
    mesh.SetTriangles(clothsim::GridTriangles(kRows, kColumns));
    object.AddComponent<eng::MeshCollider>().SetMesh(mesh);
    eng::ClothBody& body = object.AddComponent<eng::ClothBody>();
    object.AddComponent<eng::ClothRenderer>();
    object.AddComponent<eng::ClothCollider>();
    EXPECT_EQ(body.SetRestShape(kRows, kColumns, flat), "");
    return object;
  }
  static eng::ClothBody& Body(eng::SceneObject& rObject) { return *rObject.GetComponent<eng::ClothBody>(); }
  static eng::ClothRenderer& Renderer(eng::SceneObject& rObject) { return *rObject.GetComponent<eng::ClothRenderer>(); }
  static eng::ClothCollider& Collider(eng::SceneObject& rObject) { return *rObject.GetComponent<eng::ClothCollider>(); }
  static std::vector<glm::vec3> MeshOf(eng::SceneObject& rObject) {
    const auto positions = rObject.GetComponent<eng::MeshHolder>()->GetMesh().Positions();
    return {positions.begin(), positions.end()};
  }
  static std::vector<glm::vec3> World(eng::SceneObject& rObject) {
    std::vector<glm::vec3> positions(kRows * kColumns);
    EXPECT_TRUE(Body(rObject).ReadWorldPositions(positions));
    return positions;
  }
  static float Lowest(const std::vector<glm::vec3>& rPositions) {
    float low = 1e9f;
    for (const glm::vec3& p : rPositions) low = std::min(low, p.y);
    return low;
  }

  eng::ClothSolver* solver = nullptr;
};

TEST_F(ClothComponents, EveryPartStartsOffAndADisabledBodyStandsStillInTheAir) {
  eng::SceneObject& sheet = Sheet("Sheet", 0.5f);
  EXPECT_FALSE(Body(sheet).IsEnabled());
  EXPECT_FALSE(Renderer(sheet).IsEnabled());
  EXPECT_FALSE(Collider(sheet).IsEnabled());
  EXPECT_TRUE(solver->IsEnabled());
  const std::vector<glm::vec3> before = World(sheet);
  Frames(30);
  EXPECT_EQ(World(sheet), before);
  EXPECT_EQ(solver->Sim().ObstacleCount(), 0);
}

TEST_F(ClothComponents, TheRendererWritesTheFallingSheetOnlyWhileBodyAndRendererAreOn) {
  eng::SceneObject& sheet = Sheet("Sheet", 0.5f);
  const std::vector<glm::vec3> flat = MeshOf(sheet);
  Body(sheet).SetEnabled(true);
  Frames(6);
  EXPECT_EQ(MeshOf(sheet), flat);  // the body falls, the renderer is off
  EXPECT_LT(Lowest(World(sheet)), 0.5f);
  Renderer(sheet).SetEnabled(true);
  Frames(3);
  const std::vector<glm::vec3> shown = MeshOf(sheet);
  EXPECT_LT(Lowest(shown), -1e-3f);  // in the object's space: below where it was built
  Body(sheet).SetEnabled(false);
  const std::vector<glm::vec3> stopped = MeshOf(sheet);
  Frames(10);
  EXPECT_EQ(MeshOf(sheet), stopped);  // keeps the last simulated shape
}

TEST_F(ClothComponents, AClearedBodyStartsAgainFromItsRestShapeAtRest) {
  eng::SceneObject& sheet = Sheet("Sheet", 0.3f);
  const std::vector<glm::vec3> rest = World(sheet);
  Body(sheet).SetEnabled(true);
  Frames(20);
  EXPECT_NE(World(sheet), rest);
  Body(sheet).ClearState();
  const std::vector<glm::vec3> cleared = World(sheet);
  for (size_t i = 0; i < rest.size(); ++i) EXPECT_NEAR(glm::distance(cleared[i], rest[i]), 0.0f, 1e-6f);
}

TEST_F(ClothComponents, ASheetFallingOntoACollidingSheetComesToRestOnTopOfIt) {
  eng::SceneObject& lower = Sheet("Lower", 0.05f);
  Body(lower).SetEnabled(true);
  Frames(60);  // lies on the surface at height 0
  Body(lower).SetEnabled(false);
  Renderer(lower).SetEnabled(true);
  lower.GetComponent<eng::MeshCollider>()->SetMesh(lower.GetComponent<eng::MeshHolder>()->GetMesh());
  Collider(lower).SetEnabled(true);
  EXPECT_EQ(solver->Sim().ObstacleCount(), 1);
  const float lowerTop = Lowest(World(lower));
  eng::SceneObject& upper = Sheet("Upper", 0.2f, {0.05f, 0.05f});
  Body(upper).SetEnabled(true);
  Frames(90);
  const std::vector<glm::vec3> settled = World(upper);
  const float thickness = solver->settings.thickness;
  // Over the lower sheet the upper one lies a thickness above it, never through it.
  int over = 0;
  for (const glm::vec3& p : settled) {
    if (p.x > 0.06f && p.x < 0.4f && p.z > 0.06f && p.z < 0.5f) {
      ++over;
      EXPECT_GT(p.y, lowerTop + 0.5f * thickness);
    }
  }
  EXPECT_GT(over, 20);
  Collider(lower).SetEnabled(false);
  EXPECT_EQ(solver->Sim().ObstacleCount(), 0);
}

TEST_F(ClothComponents, ASwitchedOffSolverStopsEverySheet) {
  eng::SceneObject& a = Sheet("A", 0.5f);
  eng::SceneObject& b = Sheet("B", 0.8f, {1.0f, 0.0f});
  Body(a).SetEnabled(true);
  Body(b).SetEnabled(true);
  Frames(5);
  solver->SetEnabled(false);
  const std::vector<glm::vec3> stillA = World(a);
  const std::vector<glm::vec3> stillB = World(b);
  Frames(20);
  EXPECT_EQ(World(a), stillA);
  EXPECT_EQ(World(b), stillB);
}

TEST_F(ClothComponents, AGridTheSolverCannotSimulateIsRefusedWithTheReason) {
  eng::SceneObject& object = world.CreateObject("Thread");
  eng::ClothBody& body = object.AddComponent<eng::ClothBody>();
  const std::vector<glm::vec3> line = clothsim::MakeFlatGrid(5, 1, kCell);
  const std::string why = body.SetRestShape(5, 1, line);
  EXPECT_NE(why.find("the cloth solver cannot simulate the sheet"), std::string::npos) << why;
  EXPECT_FALSE(body.IsSimulated());
  body.SetEnabled(true);
  body.ClearState();
  Frames(3);  // nothing to step, nothing breaks
}

TEST_F(ClothComponents, WithoutASolverABodySaysSo) {
  world.Destroy(solver->Owner());
  Frame();
  eng::SceneObject& object = world.CreateObject("Lonely");
  eng::ClothBody& body = object.AddComponent<eng::ClothBody>();
  EXPECT_EQ(body.SetRestShape(kRows, kColumns, clothsim::MakeFlatGrid(kRows, kColumns, kCell)),
            "there is no ClothSolver in the level to simulate the sheet");
}

}  // namespace
}  // namespace enginetest
