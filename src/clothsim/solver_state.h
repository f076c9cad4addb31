// The solver's state and the checks its calls share (internal to the solver; the public face is
// solver.h). Bodies and obstacles live in slots that are reused; an id names a slot and the
// generation it was made in, so an id outlives its body harmlessly: it reads as dead.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "clothsim/body.h"
#include "clothsim/limits.h"
#include "clothsim/obstacle_shape.h"
#include "clothsim/solver.h"

namespace clothsim {

// Farther than this from the origin (metres) float positions are too coarse for millimetre contacts:
// a float at 1 km has a step of 0.06 mm, and velocities are moves over a 2 ms substep.
constexpr float kMaxCoordinate = 1.0e3f;
// The largest sheet is in limits.h; an obstacle mesh with more indices than this is a mistake too.
constexpr size_t kMaxObstacleIndices = size_t{3} << 20;

struct ObstacleSlot {
  uint32_t generation = 0;
  bool alive = false;
  // The mesh in world space, kept to rebuild the shape when the thickness or the surface changes.
  std::vector<glm::vec3> vertices;
  std::vector<uint32_t> indices;
  ObstacleShape shape;
  int stackLevel = 0;
  BodyId source;
};

struct Solver::State {
  SolverSettings settings;
  bool enabled = true;
  std::vector<std::unique_ptr<Body>> bodies;
  std::vector<std::unique_ptr<ObstacleSlot>> obstacles;
  // The obstacles one body's step sees; capacity kept at the obstacle count so Step never allocates.
  std::vector<ObstacleView> views;
  // Changes with every change of the obstacles or the settings, so bodies search their supports anew.
  uint64_t worldVersion = 1;

  Body* Find(BodyId rId) const {
    if (rId.IsNone() || rId.slot >= bodies.size()) return nullptr;
    Body* body = bodies[rId.slot].get();
    return body->alive && body->generation == rId.generation ? body : nullptr;
  }
  ObstacleSlot* Find(ObstacleId rId) const {
    if (rId.IsNone() || rId.slot >= obstacles.size()) return nullptr;
    ObstacleSlot* slot = obstacles[rId.slot].get();
    return slot->alive && slot->generation == rId.generation ? slot : nullptr;
  }
};

template <class T>
uint32_t NextGeneration(const T& rSlot) {
  const uint32_t next = rSlot.generation + 1;
  return next == 0 ? 1 : next;
}

// A number in a message, to four significant digits.
std::string Number(double rValue);
// Errors name the call: "Call: reason".
Status DeadBody(const char* rWhere);
// Refused when not finite or not invertible.
Status CheckTransform(const char* rWhere, const glm::mat4& rMatrix);
// The first position (named rWhat) that is not finite or lies too far out under rLocalToWorld.
Status CheckPositions(const char* rWhere, const char* rWhat, std::span<const glm::vec3> rPositions,
                      const glm::mat4& rLocalToWorld);
// An output span must hold the body's particles.
Status CheckOutput(const char* rWhere, const Body* rBody, size_t rSize);
// The lowest a particle's centre rests: half a thickness over the work surface.
float FloorHeight(const SolverSettings& rSettings);

}  // namespace clothsim
