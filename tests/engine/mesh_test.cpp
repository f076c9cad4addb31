// Meshes, the built-in shapes and the mesh holder's instance rule.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/physics.h"
#include "engine/scene3d/scene3d.h"
#include "world_fixture.h"

namespace {

using enginetest::WorldTest;

// The cloth sheet layout: rows along +z, columns along +x, cells of 0.05, each cell's first triangle
// from its lower-left corner to the one above and then to the one on the right.
eng::Mesh Grid(int rWidth, int rLength, float (*rHeight)(float rX, float rZ)) {
  std::vector<glm::vec3> positions;
  for (int i = 0; i <= rLength; ++i) {
    for (int j = 0; j <= rWidth; ++j) {
      const float x = 0.05f * static_cast<float>(j);
      const float z = 0.05f * static_cast<float>(i);
      positions.push_back({x, rHeight(x, z), z});
    }
  }
  std::vector<uint32_t> triangles;
  const auto row = static_cast<uint32_t>(rWidth + 1);
  for (int i = 0; i < rLength; ++i) {
    for (int j = 0; j < rWidth; ++j) {
      const uint32_t c = static_cast<uint32_t>(i) * row + static_cast<uint32_t>(j);
      triangles.insert(triangles.end(), {c, c + row, c + 1, c + 1, c + row, c + row + 1});
    }
  }
  eng::Mesh mesh;
  mesh.SetPositions(positions);
  EXPECT_TRUE(mesh.SetTriangles(triangles));
  mesh.RecalculateNormals();
  return mesh;
}

TEST(Mesh, NormalsOfAFlatSheetFaceUp) {
  const eng::Mesh mesh = Grid(20, 30, [](float, float) { return 0.0f; });
  ASSERT_EQ(mesh.Normals().size(), 21u * 31u);
  for (const glm::vec3& normal : mesh.Normals()) {
    EXPECT_NEAR(normal.x, 0.0f, 1e-6f);
    EXPECT_NEAR(normal.y, 1.0f, 1e-6f);
    EXPECT_NEAR(normal.z, 0.0f, 1e-6f);
  }
}

TEST(Mesh, NormalsOfAFoldedSheetFollowItsTwoSlopes) {
  // A roof along z: height 0.05 at x = 0.05 (the ridge), falling at 45 degrees to both sides.
  const eng::Mesh mesh = Grid(2, 2, [](float rX, float) { return 0.05f - std::abs(rX - 0.05f); });
  const float s = std::sqrt(0.5f);
  struct Case {
    int column;
    glm::vec3 normal;
  };
  // The left slope faces up and to -x, the right one up and to +x. Every vertex of a slope is flat
  // around it; the ridge is straight up where both slopes meet it with equal area, in the middle row
  // (at the sheet's ends the diagonal split gives one slope more of the corner).
  for (const Case& c : {Case{0, {-s, s, 0.0f}}, Case{1, {0.0f, 1.0f, 0.0f}}, Case{2, {s, s, 0.0f}}}) {
    for (int row = c.column == 1 ? 1 : 0; row < (c.column == 1 ? 2 : 3); ++row) {
      const glm::vec3 normal = mesh.Normals()[static_cast<size_t>(row * 3 + c.column)];
      EXPECT_NEAR(glm::length(normal - c.normal), 0.0f, 1e-5f) << "row " << row << " column " << c.column;
    }
  }
}

TEST(Mesh, RefusesTrianglesItCannotDrawAndKeepsWhatItHad) {
  eng::Mesh mesh;
  const std::vector<glm::vec3> three = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
  mesh.SetPositions(three);
  ASSERT_TRUE(mesh.SetTriangles(std::vector<uint32_t>{0, 1, 2}));
  struct Case {
    std::vector<uint32_t> indices;
    const char* reason;
  };
  for (const Case& c : {Case{{0, 1}, "not a multiple of 3"}, Case{{0, 1, 3}, "is not below the vertex count 3"}}) {
    std::string error;
    EXPECT_FALSE(mesh.SetTriangles(c.indices, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(mesh.Triangles().size(), 3u);
  }
  // Shrinking the vertices under the triangles makes the mesh undrawable, and it says why.
  mesh.SetPositions(std::vector<glm::vec3>{{0, 0, 0}, {0, 0, 1}});
  ASSERT_TRUE(mesh.Problem().has_value());
  EXPECT_NE(mesh.Problem()->find("index 2"), std::string::npos);
}

TEST(Mesh, RewritingPositionsOfTheSameCountKeepsStorageAndMovesBoundsAndVersion) {
  eng::Mesh mesh = Grid(4, 4, [](float, float) { return 0.0f; });
  const glm::vec3* storage = mesh.Positions().data();
  const uint64_t version = mesh.Version();
  const uint64_t topology = mesh.TopologyVersion();
  std::vector<glm::vec3> lifted(mesh.Positions().begin(), mesh.Positions().end());
  for (glm::vec3& position : lifted) position.y += 2.0f;
  mesh.SetPositions(lifted);
  EXPECT_EQ(mesh.Positions().data(), storage);
  EXPECT_GT(mesh.Version(), version);
  EXPECT_EQ(mesh.TopologyVersion(), topology);
  EXPECT_FLOAT_EQ(mesh.GetBounds().min.y, 2.0f);
  EXPECT_FLOAT_EQ(mesh.GetBounds().max.x, 0.2f);
}

TEST(MeshShapes, EveryShapeFacesOutwardWithMatchingNormalsAndExpectedBounds) {
  struct Case {
    eng::MeshShape shape;
    glm::vec3 extents;  // half sizes of the bounds
    bool closed;
  };
  const std::vector<Case> cases = {
      {{eng::EMeshShape::Box, {1, 2, 3}}, {0.5f, 1.0f, 1.5f}, true},
      {{eng::EMeshShape::Plane, {4, 0, 2}, 0.5f, 1.0f, 3}, {2.0f, 0.0f, 1.0f}, false},
      {{eng::EMeshShape::Quad, {2, 1, 0}}, {1.0f, 0.5f, 0.0f}, false},
      {{eng::EMeshShape::Sphere, {1, 1, 1}, 0.5f}, {0.5f, 0.5f, 0.5f}, true},
      {{eng::EMeshShape::Cylinder, {1, 1, 1}, 0.25f, 2.0f}, {0.25f, 1.0f, 0.25f}, true},
      {{eng::EMeshShape::Capsule, {1, 1, 1}, 0.25f, 2.0f}, {0.25f, 1.0f, 0.25f}, true},
      {{eng::EMeshShape::Cone, {1, 1, 1}, 0.5f, 1.0f}, {0.5f, 0.5f, 0.5f}, true},
      {{eng::EMeshShape::RoundedBox, {1, 2, 1}, 0.2f}, {0.5f, 1.0f, 0.5f}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(eng::MeshShapeName(c.shape.shape)));
    ASSERT_FALSE(eng::CheckMeshShape(c.shape).has_value());
    const eng::Mesh mesh = eng::MakeMesh(c.shape);
    ASSERT_FALSE(mesh.Problem().has_value());
    ASSERT_EQ(mesh.Normals().size(), mesh.Positions().size());
    const eng::Bounds bounds = mesh.GetBounds();
    for (int axis = 0; axis < 3; ++axis) {
      // Round shapes reach their radius on the axes only at some segment counts: within 2 %.
      EXPECT_NEAR(bounds.max[axis], c.extents[axis], 0.02f * std::max(c.extents[axis], 0.5f)) << axis;
      EXPECT_NEAR(bounds.min[axis], -c.extents[axis], 0.02f * std::max(c.extents[axis], 0.5f)) << axis;
    }
    const auto positions = mesh.Positions();
    const auto normals = mesh.Normals();
    const auto triangles = mesh.Triangles();
    ASSERT_FALSE(triangles.empty());
    for (size_t t = 0; t < triangles.size(); t += 3) {
      const glm::vec3 a = positions[triangles[t]];
      const glm::vec3 b = positions[triangles[t + 1]];
      const glm::vec3 d = positions[triangles[t + 2]];
      const glm::vec3 facing = glm::cross(b - a, d - a);
      if (glm::length(facing) < 1e-7f) continue;  // the poles' slivers
      const glm::vec3 normal = normals[triangles[t]] + normals[triangles[t + 1]] + normals[triangles[t + 2]];
      EXPECT_GT(glm::dot(facing, normal), 0.0f) << "triangle " << t / 3 << " faces against its normals";
      if (c.closed) {
        EXPECT_GT(glm::dot(facing, (a + b + d) / 3.0f), -1e-6f) << "triangle " << t / 3 << " faces inwards";
      }
    }
  }
}

TEST(MeshShapes, RefusesImpossibleDescriptionsAndSharesEqualOnes) {
  struct Case {
    eng::MeshShape shape;
    const char* reason;
  };
  for (const Case& c : {Case{{eng::EMeshShape::Box, {-1, 1, 1}}, "size must not be negative"},
                        Case{{eng::EMeshShape::Capsule, {1, 1, 1}, 0.5f, 0.5f}, "at least twice its radius"},
                        Case{{eng::EMeshShape::RoundedBox, {1, 1, 1}, 0.6f}, "at most half its smallest side"},
                        Case{{eng::EMeshShape::Sphere, {1, 1, 1}, 0.5f, 1.0f, 100000}, "segments"}}) {
    const auto problem = eng::CheckMeshShape(c.shape);
    ASSERT_TRUE(problem.has_value()) << c.reason;
    EXPECT_NE(problem->find(c.reason), std::string::npos) << *problem;
  }
  const auto first = eng::MakeSharedMesh({eng::EMeshShape::Box, {1, 2, 3}});
  const auto second = eng::MakeSharedMesh({eng::EMeshShape::Box, {1, 2, 3}});
  const auto other = eng::MakeSharedMesh({eng::EMeshShape::Box, {1, 2, 4}});
  EXPECT_EQ(first.get(), second.get());
  EXPECT_NE(first.get(), other.get());
}

class MeshHolderTest : public WorldTest {};

TEST_F(MeshHolderTest, EachHolderGetsAnInstanceOfItsOwnTheFirstTimeItIsAskedAndNobodyElseSeesItsChanges) {
  const auto sheet = eng::MakeSharedMesh({eng::EMeshShape::Plane, {1, 0, 1.5f}, 0.5f, 1.0f, 4});
  const glm::vec3 firstVertex = sheet->Positions()[0];
  auto& rollA = world.CreateObject("RollA").AddComponent<eng::MeshHolder>();
  auto& rollB = world.CreateObject("RollB").AddComponent<eng::MeshHolder>();
  rollA.SetSharedMesh(sheet);
  rollB.SetSharedMesh(sheet);
  EXPECT_EQ(rollA.DrawnMesh(), sheet.get());

  eng::Mesh& ownA = rollA.GetMesh();
  EXPECT_NE(&ownA, sheet.get());
  EXPECT_EQ(&rollA.GetMesh(), &ownA) << "later calls answer the same instance";
  EXPECT_EQ(rollA.DrawnMesh(), &ownA);
  EXPECT_EQ(rollA.SharedMesh().get(), sheet.get());
  ownA.EditPositions()[0].y = 0.7f;

  EXPECT_EQ(sheet->Positions()[0], firstVertex);
  EXPECT_EQ(rollB.DrawnMesh(), sheet.get());
  eng::Mesh& ownB = rollB.GetMesh();
  EXPECT_NE(&ownB, &ownA);
  EXPECT_EQ(ownB.Positions()[0], firstVertex) << "B's instance is a copy of the asset, not of A's";

  // A clone of A owns a copy of A's instance: bending the clone leaves A alone.
  auto& cloneHolder = world.CreateObject("Clone").AddComponent<eng::MeshHolder>();
  cloneHolder.CopyFrom(rollA);
  ASSERT_TRUE(cloneHolder.HasOwnMesh());
  EXPECT_NE(cloneHolder.DrawnMesh(), &ownA);
  cloneHolder.GetMesh().EditPositions()[0].y = -1.0f;
  EXPECT_FLOAT_EQ(ownA.Positions()[0].y, 0.7f);

  // A holder without a shared mesh starts an empty instance (a sheet generated in code).
  auto& empty = world.CreateObject("Generated").AddComponent<eng::MeshHolder>();
  EXPECT_EQ(empty.GetMesh().VertexCount(), 0);
}

TEST_F(MeshHolderTest, AMeshColliderTakesTheHoldersMeshAsItIsThenAndIsHitByRays) {
  eng::SceneObject& object = world.CreateObject("Sheet");
  auto& holder = object.AddComponent<eng::MeshHolder>();
  holder.SetSharedMesh(eng::MakeSharedMesh({eng::EMeshShape::Plane, {2, 0, 2}}));
  auto& collider = object.AddComponent<eng::MeshCollider>();
  ASSERT_TRUE(collider.SetMesh(*holder.DrawnMesh()));
  const auto hit = eng::Physics::Raycast(world, eng::Ray{{0.5f, 3.0f, 0.5f}, {0, -1, 0}});
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->distance, 3.0f, 1e-5f);
  // Later changes to the mesh do not move the collider until it is given the mesh again.
  for (glm::vec3& position : holder.GetMesh().EditPositions()) position.y = 1.0f;
  EXPECT_NEAR(eng::Physics::Raycast(world, eng::Ray{{0.5f, 3.0f, 0.5f}, {0, -1, 0}})->distance, 3.0f, 1e-5f);
  ASSERT_TRUE(collider.SetMesh(holder.GetMesh()));
  EXPECT_NEAR(eng::Physics::Raycast(world, eng::Ray{{0.5f, 3.0f, 0.5f}, {0, -1, 0}})->distance, 2.0f, 1e-5f);
}

}  // namespace
