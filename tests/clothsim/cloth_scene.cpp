/*
 * Drives one solver through the public calls a test needs and turns a refused call into a test
 * failure. Spreading an earlier sheet goes through the same path as a sheet under test (add, then
 * run), then hands its shape both to the solver as an obstacle and to the support field, so the
 * two describe the same pile. Earlier sheets have to be spread before the tested one is added,
 * since spreading steps the whole solver.
 */
#include "cloth_scene.h"

#include <algorithm>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace clothsimtest {

glm::mat4 SheetPlacement(const glm::vec3& rOffset, float rTiltDegrees) {
  // The rotation applies first, about the sheet's own corner, so the corner lands exactly on
  // rOffset. The minus sign makes +z rise: at 6 degrees the last row, 1.5 along the sheet, starts
  // about 0.157 higher.
  return glm::rotate(glm::translate(glm::mat4(1.0f), rOffset), glm::radians(-rTiltDegrees), glm::vec3(1, 0, 0));
}

ClothScene::ClothScene(const clothsim::SolverSettings& rSettings) : mSupport(rSettings.surfaceHeight) {
  const clothsim::Status status = mSolver.SetSettings(rSettings);
  EXPECT_TRUE(status.IsOk()) << status.Message();
}

clothsim::BodyId ClothScene::AddSheet(const glm::mat4& rPlacement, const clothsim::ClothMaterial& rMaterial) {
  const std::vector<glm::vec3> rest = clothsim::MakeFlatGrid(kRows, kColumns, kCell);
  clothsim::BodyDesc desc;
  desc.rows = kRows;
  desc.columns = kColumns;
  desc.restPositions = rest;
  desc.localToWorld = rPlacement;
  desc.material = rMaterial;
  const clothsim::Result<clothsim::BodyId> body = mSolver.CreateBody(desc);
  EXPECT_TRUE(body.IsOk()) << body.Message();
  return body.Value();
}

void ClothScene::SpreadEarlierSheet(const glm::mat4& rPlacement) {
  const clothsim::BodyId body = AddSheet(rPlacement);
  Run(kSettleSteps);
  // Registering, reading positions and asking for the lift all take the body's id, so they come
  // before DestroyBody.
  const clothsim::Result<clothsim::ObstacleId> obstacle = mSolver.RegisterBodyAsObstacle(body);
  ASSERT_TRUE(obstacle.IsOk()) << obstacle.Message();
  mObstacles.push_back(obstacle.Value());
  // The obstacle is the sheet as drawn: the simulated positions lifted by the render offset.
  std::vector<glm::vec3> drawn = World(body);
  const float lift = mSolver.RenderLift(body);
  for (glm::vec3& p : drawn) p.y += lift;
  mSupport.AddMesh(drawn, clothsim::GridTriangles(kRows, kColumns));
  EXPECT_TRUE(mSolver.DestroyBody(body));
}

std::vector<glm::vec3> ClothScene::World(clothsim::BodyId rBody) const {
  std::vector<glm::vec3> positions(static_cast<size_t>(mSolver.ParticleCount(rBody)));
  const clothsim::Status status = mSolver.ReadWorldPositions(rBody, positions);
  EXPECT_TRUE(status.IsOk()) << status.Message();
  return positions;
}

std::vector<glm::vec3> ClothScene::Velocities(clothsim::BodyId rBody) const {
  std::vector<glm::vec3> velocities(static_cast<size_t>(mSolver.ParticleCount(rBody)));
  const clothsim::Status status = mSolver.ReadVelocities(rBody, velocities);
  EXPECT_TRUE(status.IsOk()) << status.Message();
  return velocities;
}

// A refused step ends this loop only; the caller carries on with the failure recorded.
void ClothScene::Run(int rCount) {
  for (int i = 0; i < rCount; ++i) {
    const clothsim::Status status = mSolver.Step(kStep);
    ASSERT_TRUE(status.IsOk()) << status.Message();
  }
}

std::vector<glm::vec3> RestWorld(const glm::mat4& rPlacement) {
  std::vector<glm::vec3> rest = clothsim::MakeFlatGrid(kRows, kColumns, kCell);
  // With w = 1 the translation applies as well as the rotation.
  for (glm::vec3& p : rest) p = glm::vec3(rPlacement * glm::vec4(p, 1.0f));
  return rest;
}

// Gives 0 for an empty span.
float MaxLength(std::span<const glm::vec3> rVectors) {
  float longest = 0.0f;
  for (const glm::vec3& v : rVectors) longest = std::max(longest, glm::length(v));
  return longest;
}

}  // namespace clothsimtest
