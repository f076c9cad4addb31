// The cloth solver: a level's simulated sheets (bodies), the work surface, and the static sheets they
// lie on (obstacles). One solver per level; the World runs Step once per fixed physics step (0.02 s).
// Units are metres, seconds and kilograms; y is up.
//
// A body is a grid of particles (grid.h layout) with a rest shape given in its own space and a
// local-to-world transform; it is simulated in world space. Each Step(dt) finds the support under
// every particle once (the surface plane, y >= surfaceHeight + thickness / 2, or the obstacle under
// it, a whole thickness over it), then splits dt into substeps (XPBD, one pass each): gravity, edge,
// diagonal and skip-one bend links, one-sided contact with friction, the edges once more, explicit
// damping; then internal friction once per step. Obstacles are static meshes such as sheets spread
// earlier; cloth under one is lifted on top of it.
//
// Ids are generation-checked: a destroyed body or obstacle's id reads as dead forever, never as a
// later one. Bad input (grids, sizes, non-finite numbers, dead ids) is refused with a Status naming
// the call and the reason, and changes nothing; nothing throws. Spans handed in are copied, never
// kept. Single thread, fixed order: the same calls give bit-identical states (StateHash); the scalar
// and vector forms of the kernels round alike, but compare hashes within one build. Step allocates
// nothing; creating and registering do.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "clothsim/settings.h"
#include "clothsim/status.h"

namespace clothsim {

// The stages of one step, in the order they run: FindSupports once, Predict to UpdateVelocities once
// per substep, DampRelative once at the end.
enum class EStage : uint8_t {
  FindSupports,      // the surface or the obstacle triangle under each particle
  Predict,           // gravity, then move by the velocity
  SolveStretch,      // grid edges along rows and columns
  SolveShear,        // both diagonals of each cell
  SolveBend,         // skip-one links along rows and columns
  SolveContacts,     // support planes, clamped lift-out, friction
  RestoreStretch,    // the grid edges once more: what the contacts pushed is pulled back into length
  UpdateVelocities,  // velocity from the substep's move, explicit damping
  DampRelative,      // internal friction: neighbours' velocities draw together
  Count
};

struct BodyId {
  uint32_t slot = 0;
  uint32_t generation = 0;  // 0 names no body
  bool IsNone() const { return generation == 0; }
  friend bool operator==(const BodyId&, const BodyId&) = default;
};

struct ObstacleId {
  uint32_t slot = 0;
  uint32_t generation = 0;  // 0 names no obstacle
  bool IsNone() const { return generation == 0; }
  friend bool operator==(const ObstacleId&, const ObstacleId&) = default;
};

struct BodyDesc {
  int rows = 0;
  int columns = 0;
  // rows * columns positions in the body's own space (a sheet mesh's vertices), row-major; copied.
  std::span<const glm::vec3> restPositions;
  glm::mat4 localToWorld{1.0f};
  ClothMaterial material;
  bool enabled = true;
};

struct ObstacleDesc {
  std::span<const glm::vec3> vertices;  // in the obstacle's own space; copied
  std::span<const uint32_t> indices;    // three per triangle
  glm::mat4 localToWorld{1.0f};
  // Layers under the obstacle (a body's StackLevel); cloth on it draws one level higher.
  int stackLevel = 0;
  // A body that ignores this obstacle: the sheet the obstacle was made from, if it is still simulated.
  BodyId source;
};

class Solver {
 public:
  Solver();
  ~Solver();
  Solver(const Solver&) = delete;
  Solver& operator=(const Solver&) = delete;

  // Refused when a field is out of range or the thickness is not below every body's grid spacing.
  Status SetSettings(const SolverSettings& rSettings);
  const SolverSettings& Settings() const;

  // A switched-off solver's Step does nothing: every body keeps its place and velocity.
  void SetEnabled(bool rEnabled);
  bool IsEnabled() const;

  // Advances every enabled body by rDt seconds (0 < rDt <= 0.25), in substeps.
  Status Step(float rDt);

  // --- bodies ---
  // The body starts at its rest shape, at rest, unpinned, enabled as rDesc says. Refused: fewer than
  // 2 rows or columns, more than 4096 of either or 262144 particles, a position count other than
  // rows * columns, non-finite positions or ones farther than 1 km from the origin, neighbours that
  // coincide, a transform that is not finite and invertible, a grid spacing not above the thickness,
  // a bad material.
  Result<BodyId> CreateBody(const BodyDesc& rDesc);
  // False for a dead id. Obstacles made from the body stay (they are copies).
  bool DestroyBody(BodyId rBody);
  bool IsAlive(BodyId rBody) const;
  int BodyCount() const;

  // A disabled body is frozen: Step leaves its positions and velocities as they are.
  Status SetBodyEnabled(BodyId rBody, bool rEnabled);
  bool IsBodyEnabled(BodyId rBody) const;
  // Forgets the run: positions at the rest shape (under the current transform), velocities zero, pins
  // cleared. Supports are found again at the next step.
  Status ResetToRest(BodyId rBody);
  // Moves the rest shape (and the rest lengths, if it scales); the current state stays.
  Status SetTransform(BodyId rBody, const glm::mat4& rLocalToWorld);
  // Places every particle (in the body's own space, e.g. an unrolled sheet's mesh) at rest there.
  Status SetPositions(BodyId rBody, std::span<const glm::vec3> rLocalPositions);
  // A pinned particle never moves by itself; SetPositions still places it.
  Status SetPinned(BodyId rBody, int rIndex, bool rPinned);

  int Rows(BodyId rBody) const;          // 0 for a dead id
  int Columns(BodyId rBody) const;       // 0 for a dead id
  int ParticleCount(BodyId rBody) const;  // 0 for a dead id
  // Layers under the body at its last step: 0 on the bare surface, else 1 + the top obstacle's level.
  int StackLevel(BodyId rBody) const;
  // How far the body is drawn above where it is simulated: renderOffset * StackLevel.
  float RenderLift(BodyId rBody) const;

  // Copies the simulated positions in world space; rOut must hold ParticleCount.
  Status ReadWorldPositions(BodyId rBody, std::span<glm::vec3> rOut) const;
  // What a renderer writes into the sheet's mesh: the positions lifted by RenderLift, in the body's
  // own space (the inverse of its transform); rOut must hold ParticleCount.
  Status ReadRenderPositions(BodyId rBody, std::span<glm::vec3> rOut) const;
  // Copies the velocities the next step starts from, in metres per second; rOut must hold
  // ParticleCount. A particle resting on a support may carry a hair of velocity into it (the edges'
  // last pass pulls it in, the next contact puts it back): to see motion, compare positions.
  Status ReadVelocities(BodyId rBody, std::span<glm::vec3> rOut) const;

  // --- obstacles ---
  // Refused: no vertices, an index count that is not a positive multiple of 3 (or above 1M
  // triangles), an index out of range, non-finite or far-away vertices, a bad transform, a negative
  // stack level, a dead source body.
  // Triangles seen edge-on from above are ignored (they hold nothing up).
  Result<ObstacleId> RegisterObstacle(const ObstacleDesc& rDesc);
  // The body's drawn shape as it stands (ReadRenderPositions in world space, the grid's triangles) as
  // an obstacle at its stack level, ignored by the body itself.
  Result<ObstacleId> RegisterBodyAsObstacle(BodyId rBody);
  bool UnregisterObstacle(ObstacleId rObstacle);
  bool IsAlive(ObstacleId rObstacle) const;
  int ObstacleCount() const;

  // FNV-1a over the bits of every live body's positions and velocities, in slot and grid order: equal
  // hashes mean bit-identical states.
  uint64_t StateHash() const;

 private:
  struct State;
  Result<BodyId> AddBody(const BodyDesc& rDesc);
  Result<ObstacleId> AddObstacle(const ObstacleDesc& rDesc);

  std::unique_ptr<State> mState;
};

}  // namespace clothsim
