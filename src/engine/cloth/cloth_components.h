// The cloth simulation on scene objects: thin components over the cloth solver (src/clothsim).
//   ClothSolver    one per level: the solver, its settings (surface height, thickness, substeps, ...),
//                  switched on or off as a whole; switched off, every simulated sheet stands still.
//   ClothBody      a simulated sheet on the object of a cloth roll: the roll gives it the grid's rest
//                  shape (SetRestShape, object-local). Disabled, it stands still; ClearState puts it
//                  back at its rest shape, at rest, under the object's current placement.
//   ClothRenderer  while enabled, writes the body's simulated sheet (lifted by its stack level, so
//                  stacked sheets never share a depth) into the object's mesh, positions and normals,
//                  after each step that moved it; the mesh keeps the last written shape.
//   ClothCollider  while enabled, the object's mesh collider, as it is at enabling, is an obstacle for
//                  the other sheets (the body on the same object ignores it); disabling removes it.
// Body, renderer and collider start disabled; the solver starts on. The World's ClothSimSystem steps
// every enabled solver in the physics stage (one step of 0.02 s per fixed step, after the
// physics-step hooks) and then writes the enabled renderers' meshes. A body or collider
// finds its solver when it first needs it: the World's first live ClothSolver. Refusals by the solver
// (a grid it cannot simulate, bad settings) are one error line naming the object.
#pragma once

#include <span>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "clothsim/clothsim.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/world_system.h"

namespace eng {

class ClothSimSystem;

class ClothSolver final : public Component {
 public:
  ~ClothSolver() override;

  // Read at creation (document fields); ApplySettings changes them later.
  clothsim::SolverSettings settings;

  // False, with an error line naming the object, when the solver refuses them (the old ones stay).
  bool ApplySettings(const clothsim::SolverSettings& rSettings);
  void SetEnabled(bool rEnabled);
  bool IsEnabled() const { return mSolver.IsEnabled(); }
  clothsim::Solver& Sim() { return mSolver; }
  const clothsim::Solver& Sim() const { return mSolver; }
  // Fixed steps this solver has taken.
  int64_t StepCount() const { return mSteps; }

  // The World's first live solver (created first, not being destroyed), or nullptr.
  static ClothSolver* Of(World& rWorld);

 protected:
  void OnCreated() override;

 private:
  friend class ClothSimSystem;
  void Step(float rDelta);

  clothsim::Solver mSolver;
  ClothSimSystem* mSystem = nullptr;
  int64_t mSteps = 0;
  bool mStepFailed = false;  // reported once
};

class ClothBody final : public Component {
 public:
  ~ClothBody() override;

  clothsim::ClothMaterial material;  // document fields; read when the body is made

  // The grid: rRows rows of rColumns vertices in the object's space, row-major, the rest shape.
  // Empty on success, else why the solver cannot simulate it (nothing is logged; the caller names it).
  std::string SetRestShape(int rRows, int rColumns, std::span<const glm::vec3> rLocalPositions);
  void ClearState();
  void SetEnabled(bool rEnabled);
  bool IsEnabled() const { return mEnabled; }

  // The solver's body (none before the rest shape was given or when there is no solver).
  clothsim::BodyId Id() const { return mBody; }
  ClothSolver* Solver() const { return mSolver.Get(); }
  bool IsSimulated() const;
  // Copies the simulated positions in world space; false when the body is not simulated.
  bool ReadWorldPositions(std::span<glm::vec3> rOut) const;
  int Rows() const { return mRows; }
  int Columns() const { return mColumns; }

 private:
  std::string MakeBody();

  Ref<ClothSolver> mSolver;
  clothsim::BodyId mBody;
  std::vector<glm::vec3> mRest;
  int mRows = 0;
  int mColumns = 0;
  bool mEnabled = false;
};

class ClothRenderer final : public Component {
 public:
  ~ClothRenderer() override;

  void SetEnabled(bool rEnabled) { mEnabled = rEnabled; }
  bool IsEnabled() const { return mEnabled; }
  // Writes the body's sheet into the mesh if it moved since the last write (after each step).
  void WriteIfMoved();

 protected:
  void OnCreated() override;

 private:
  bool mEnabled = false;
  int64_t mWrittenStep = -1;  // the solver step last written
  ClothSimSystem* mSystem = nullptr;
};

class ClothCollider final : public Component {
 public:
  ~ClothCollider() override;

  void SetEnabled(bool rEnabled);
  bool IsEnabled() const { return mEnabled; }
  // The obstacle registered while enabled (none when there is no mesh collider or solver).
  clothsim::ObstacleId Obstacle() const { return mObstacle; }

 protected:
  void OnDestroyed() override;

 private:
  void Unregister();

  Ref<ClothSolver> mSolver;
  clothsim::ObstacleId mObstacle;
  bool mEnabled = false;
};

// The World's cloth stepping: every live solver, then every renderer, once per fixed step. Made by
// the first solver or renderer of a World.
class ClothSimSystem final : public WorldSystem {
 public:
  explicit ClothSimSystem(World& rWorld) : WorldSystem(rWorld) {}

  FrameStageMask Stages() const override { return StageBit(EFrameStage::PhysicsStep); }
  void RunStage(EFrameStage rStage, float rDelta) override;

  const std::vector<ClothSolver*>& Solvers() const { return mSolvers; }

 private:
  friend class ClothSolver;
  friend class ClothRenderer;

  std::vector<ClothSolver*> mSolvers;    // creation order
  std::vector<ClothRenderer*> mRenderers;
};

// Registers "ClothSolver", "ClothBody", "ClothRenderer" and "ClothCollider" for asset documents.
void RegisterClothComponents();

}  // namespace eng
