/*
 * Connects scene components to the cloth simulation and drives it once per physics step. Solvers
 * and renderers enter themselves in the World's ClothSimSystem on creation and leave in their
 * destructors; RunStage steps the solvers and then lets the renderers copy the results into
 * meshes. Bodies and colliders are not in those lists: they look up a solver through
 * ClothSolver::Of when needed and keep a Ref to it beside the id it gave them. The solver's step
 * count tells a renderer whether there is anything new to write.
 */
#include "engine/cloth/cloth_components.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/physics/collider.h"
#include "engine/scene3d/mesh_holder.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace eng {
namespace {

// The system's lists hold raw pointers until the destructors run, so they can contain components
// that are dead or on an object being destroyed.
bool Usable(const Component& rComponent) {
  return !rComponent.IsDead() && rComponent.Owner().ActiveInHierarchy() && !rComponent.Owner().IsDestroying();
}

}  // namespace

// --- solver ---

ClothSolver::~ClothSolver() {
  // mSystem is null when OnCreated never ran. Otherwise the entry must go, or the next RunStage
  // would call through a dangling pointer.
  if (mSystem != nullptr) std::erase(mSystem->mSolvers, this);
}

void ClothSolver::OnCreated() {
  mSystem = &GetWorld().Systems().Ensure<ClothSimSystem>();
  mSystem->mSolvers.push_back(this);
  ApplySettings(settings);
}

bool ClothSolver::ApplySettings(const clothsim::SolverSettings& rSettings) {
  const clothsim::Status status = mSolver.SetSettings(rSettings);
  if (!status) {
    Log::Error("ClothSolver '" + Owner().Path() + "': " + status.Message() + "; the solver keeps its previous settings", &Owner());
    return false;
  }
  settings = rSettings;
  return true;
}

void ClothSolver::SetEnabled(bool rEnabled) { mSolver.SetEnabled(rEnabled); }

ClothSolver* ClothSolver::Of(World& rWorld) {
  // Get, unlike Ensure, does not create the system: no system means that no solver was ever
  // created. A solver that is switched off still counts as found.
  const ClothSimSystem* system = rWorld.Systems().Get<ClothSimSystem>();
  if (system == nullptr) return nullptr;
  for (ClothSolver* solver : system->Solvers()) {
    if (!solver->IsDead() && !solver->Owner().IsDestroying()) return solver;
  }
  return nullptr;
}

void ClothSolver::Step(float rDelta) {
  // A skipped step leaves mSteps unchanged, so renderers that have written this step leave their
  // meshes alone.
  if (!mSolver.IsEnabled() || !Usable(*this)) return;
  const clothsim::Status status = mSolver.Step(rDelta);
  // A failure can repeat at each fixed step, so only the first is logged.
  if (!status && !mStepFailed) {
    mStepFailed = true;
    Log::Error("ClothSolver '" + Owner().Path() + "': " + status.Message(), &Owner());
  }
  ++mSteps;
}

// --- body ---

ClothBody::~ClothBody() {
  if (ClothSolver* solver = mSolver.Get()) solver->Sim().DestroyBody(mBody);
}

std::string ClothBody::SetRestShape(int rRows, int rColumns, std::span<const glm::vec3> rLocalPositions) {
  // The old body goes before the new one is tried. If MakeBody then fails, the sheet is left
  // without a body instead of simulating the former shape.
  if (ClothSolver* solver = mSolver.Get()) solver->Sim().DestroyBody(mBody);
  mBody = {};
  mSolver.Reset();
  mRows = rRows;
  mColumns = rColumns;
  mRest.assign(rLocalPositions.begin(), rLocalPositions.end());
  return MakeBody();
}

std::string ClothBody::MakeBody() {
  ClothSolver* solver = ClothSolver::Of(GetWorld());
  if (solver == nullptr) return "there is no ClothSolver in the level to simulate the sheet";
  clothsim::BodyDesc desc;
  desc.rows = mRows;
  desc.columns = mColumns;
  desc.restPositions = mRest;
  desc.localToWorld = GetTransform().LocalToWorld();
  desc.material = material;
  // Carries over a SetEnabled call made before there was a body.
  desc.enabled = mEnabled;
  const clothsim::Result<clothsim::BodyId> body = solver->Sim().CreateBody(desc);
  if (!body) return "the cloth solver cannot simulate the sheet: " + body.Message();
  // mSolver and mBody are set together and only on success, so whenever mSolver resolves, mBody is
  // an id from that same solver.
  mSolver = solver;
  mBody = body.Value();
  return {};
}

bool ClothBody::IsSimulated() const {
  const ClothSolver* solver = mSolver.Get();
  return solver != nullptr && solver->Sim().IsAlive(mBody);
}

// Leaves the enabled flag and the mesh alone; an enabled ClothRenderer shows the reset shape after
// the solver's next step.
void ClothBody::ClearState() {
  ClothSolver* solver = mSolver.Get();
  if (solver == nullptr || !solver->Sim().IsAlive(mBody)) return;
  // The rest shape goes where the object is now.
  (void)solver->Sim().SetTransform(mBody, GetTransform().LocalToWorld());
  (void)solver->Sim().ResetToRest(mBody);
}

void ClothBody::SetEnabled(bool rEnabled) {
  mEnabled = rEnabled;
  if (ClothSolver* solver = mSolver.Get()) (void)solver->Sim().SetBodyEnabled(mBody, rEnabled);
}

bool ClothBody::ReadWorldPositions(std::span<glm::vec3> rOut) const {
  const ClothSolver* solver = mSolver.Get();
  return solver != nullptr && solver->Sim().ReadWorldPositions(mBody, rOut).IsOk();
}

// --- renderer ---

ClothRenderer::~ClothRenderer() {
  if (mSystem != nullptr) std::erase(mSystem->mRenderers, this);
}

void ClothRenderer::OnCreated() {
  mSystem = &GetWorld().Systems().Ensure<ClothSimSystem>();
  mSystem->mRenderers.push_back(this);
}

void ClothRenderer::WriteIfMoved() {
  if (!mEnabled || !Usable(*this)) return;
  const ClothBody* body = Owner().GetComponent<ClothBody>();
  // IsSimulated is true only with a live solver, which is why body->Solver() is used below without
  // a null check.
  if (body == nullptr || !body->IsEnabled() || !body->IsSimulated()) return;
  const ClothSolver* solver = body->Solver();
  // mWrittenStep starts at -1, so the first write happens even at step 0. After writing step 7,
  // nothing is written until the count reaches 8.
  if (solver->StepCount() == mWrittenStep) return;
  MeshHolder* holder = Owner().GetComponent<MeshHolder>();
  if (holder == nullptr) return;
  Mesh& mesh = holder->GetMesh();
  // Each particle's position goes to one vertex, so the counts must agree. On a mismatch
  // mWrittenStep stays as it was, and the write is tried again at the next call.
  if (mesh.VertexCount() != solver->Sim().ParticleCount(body->Id())) return;
  mWrittenStep = solver->StepCount();
  (void)solver->Sim().ReadRenderPositions(body->Id(), mesh.EditPositions());
  mesh.RecalculateNormals();
}

// --- collider ---

ClothCollider::~ClothCollider() { Unregister(); }

void ClothCollider::OnDestroyed() { Unregister(); }

// May run twice, from OnDestroyed and then the destructor: after the first call mSolver is empty,
// so the second unregisters nothing.
void ClothCollider::Unregister() {
  if (ClothSolver* solver = mSolver.Get()) solver->Sim().UnregisterObstacle(mObstacle);
  mObstacle = {};
  mSolver.Reset();
}

void ClothCollider::SetEnabled(bool rEnabled) {
  mEnabled = rEnabled;
  // Removing the old obstacle first means that enabling an enabled collider takes a fresh snapshot
  // of shape and placement, and that this component never holds two obstacles.
  Unregister();
  if (!rEnabled) return;
  const MeshCollider* shape = Owner().GetComponent<MeshCollider>();
  ClothSolver* solver = ClothSolver::Of(GetWorld());
  // mEnabled stays true here although nothing is registered; a later SetEnabled(true) tries again.
  if (shape == nullptr || solver == nullptr || shape->Indices().empty()) return;
  clothsim::ObstacleDesc desc;
  desc.vertices = shape->Vertices();
  desc.indices = shape->Indices();
  desc.localToWorld = GetTransform().LocalToWorld();
  if (const ClothBody* body = Owner().GetComponent<ClothBody>(); body != nullptr && body->IsSimulated()) {
    // A body id has meaning only in the solver that made it, so the stack level and the source are
    // taken only when both components use the same solver. Otherwise the level is 0 and no source
    // is set.
    desc.stackLevel = solver == body->Solver() ? solver->Sim().StackLevel(body->Id()) : 0;
    if (solver == body->Solver()) desc.source = body->Id();
  }
  const clothsim::Result<clothsim::ObstacleId> obstacle = solver->Sim().RegisterObstacle(desc);
  if (!obstacle) {
    Log::Error("ClothCollider '" + Owner().Path() + "': " + obstacle.Message(), &Owner());
    return;
  }
  mSolver = solver;
  mObstacle = obstacle.Value();
}

// --- system ---

void ClothSimSystem::RunStage(EFrameStage rStage, float rDelta) {
  if (rStage != EFrameStage::PhysicsStep) return;
  // The meshes follow every step at once, so whatever reads a mesh later in the frame (a roll giving
  // its collider the settled shape) sees the sheet where the solver has it. Nothing here creates
  // solvers or renderers, so the lists stand still during the walk.
  for (ClothSolver* solver : mSolvers) solver->Step(rDelta);
  // Runs after all solvers have stepped, so a renderer sees this step's result wherever its solver
  // stands in the list.
  for (ClothRenderer* renderer : mRenderers) renderer->WriteIfMoved();
}

}  // namespace eng
