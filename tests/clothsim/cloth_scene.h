// Test scenes for the cloth solver: the game's default sheet (31 rows of 21 particles, 0.05 apart)
// dropped onto the work surface or onto sheets spread and settled before it, with the meshes of those
// sheets kept as a SupportField (a brute-force reference, independent of the solver's own search).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "clothsim/clothsim.h"

namespace clothsimtest {

constexpr int kRows = 31;
constexpr int kColumns = 21;
constexpr float kCell = 0.05f;
constexpr float kStep = 0.02f;
// The game lets a spread sheet settle for 0.3 s before it becomes an obstacle.
constexpr int kSettleSteps = 15;

// Where a sheet starts: its corner at rOffset, tilted by rTiltDegrees about x (rows rising along z).
glm::mat4 SheetPlacement(const glm::vec3& rOffset, float rTiltDegrees = 0.0f);

// A solver with obstacles made the game's way: each earlier sheet dropped, settled for the game's
// 0.3 s, registered as an obstacle, and its body destroyed.
class ClothScene {
 public:
  explicit ClothScene(const clothsim::SolverSettings& rSettings = {});

  clothsim::Solver& Solver() { return mSolver; }
  const clothsim::SupportField& Support() const { return mSupport; }
  // The obstacles of the earlier sheets, in the order they were spread.
  const std::vector<clothsim::ObstacleId>& Obstacles() const { return mObstacles; }

  // A sheet of the default grid placed by rPlacement; fails the test when refused.
  clothsim::BodyId AddSheet(const glm::mat4& rPlacement, const clothsim::ClothMaterial& rMaterial = {});
  // Drops a sheet, settles it, turns it into an obstacle and destroys its body.
  void SpreadEarlierSheet(const glm::mat4& rPlacement);

  std::vector<glm::vec3> World(clothsim::BodyId rBody) const;
  std::vector<glm::vec3> Velocities(clothsim::BodyId rBody) const;
  // Steps rCount fixed steps; fails the test when a step is refused.
  void Run(int rCount);

 private:
  clothsim::Solver mSolver;
  clothsim::SupportField mSupport;
  std::vector<clothsim::ObstacleId> mObstacles;
};

// The rest shape of the default grid in world space under rPlacement.
std::vector<glm::vec3> RestWorld(const glm::mat4& rPlacement);

float MaxLength(std::span<const glm::vec3> rVectors);

}  // namespace clothsimtest
