// The solver's bookkeeping: body and obstacle slots with generation-checked ids, input checks, and the
// order of a step's stages. The stages themselves are in body.cpp and substep.cpp.
#include "clothsim/solver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include "clothsim/body.h"
#include "clothsim/grid.h"
#include "clothsim/obstacle_shape.h"

namespace clothsim {
namespace {

// Farther than this from the origin (metres) float positions are too coarse for millimetre contacts:
// a float at 1 km has a step of 0.06 mm, and velocities are moves over a 2 ms substep.
constexpr float kMaxCoordinate = 1.0e3f;
// Sides above this are not cloth sheets but mistakes (and would overflow the index type).
constexpr int kMaxGridSide = 4096;
constexpr float kMaxStep = 0.25f;

std::string Number(double rValue) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.4g", rValue);
  return text;
}

bool Finite(const glm::vec3& rValue) {
  return std::isfinite(rValue.x) && std::isfinite(rValue.y) && std::isfinite(rValue.z);
}

bool InRange(const glm::vec3& rValue) {
  return Finite(rValue) && std::fabs(rValue.x) <= kMaxCoordinate && std::fabs(rValue.y) <= kMaxCoordinate &&
         std::fabs(rValue.z) <= kMaxCoordinate;
}

Status CheckTransform(const char* rWhere, const glm::mat4& rMatrix) {
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      if (!std::isfinite(rMatrix[c][r])) return Status::Error(std::string(rWhere) + ": the transform is not finite");
    }
  }
  const float det = glm::determinant(rMatrix);
  if (!std::isfinite(det) || std::fabs(det) < 1e-12f) {
    return Status::Error(std::string(rWhere) + ": the transform cannot be inverted (determinant " + Number(det) + ")");
  }
  return Status::Ok();
}

// The first position that is not finite or lies too far out, as an error; Ok when all are fine.
Status CheckPositions(const char* rWhere, const char* rWhat, std::span<const glm::vec3> rPositions,
                      const glm::mat4& rLocalToWorld) {
  for (size_t i = 0; i < rPositions.size(); ++i) {
    const glm::vec3& p = rPositions[i];
    if (!Finite(p)) {
      return Status::Error(std::string(rWhere) + ": " + rWhat + " " + std::to_string(i) + " is not finite");
    }
    const glm::vec3 world(rLocalToWorld * glm::vec4(p, 1.0f));
    if (!InRange(world)) {
      return Status::Error(std::string(rWhere) + ": " + rWhat + " " + std::to_string(i) + " lies farther than " +
                           Number(kMaxCoordinate) + " from the origin");
    }
  }
  return Status::Ok();
}

// The lowest a particle's centre rests: half a thickness over the work surface.
float FloorHeight(const SolverSettings& rSettings) { return rSettings.surfaceHeight + 0.5f * rSettings.thickness; }

void HashBytes(uint64_t& rHash, const void* rData, size_t rSize) {
  const auto* bytes = static_cast<const unsigned char*>(rData);
  for (size_t i = 0; i < rSize; ++i) {
    rHash ^= bytes[i];
    rHash *= 1099511628211ull;
  }
}

}  // namespace

struct ObstacleSlot {
  uint32_t generation = 0;
  bool alive = false;
  // The mesh in world space, kept to rebuild the shape when the thickness grows past its skirts.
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

namespace {

template <class T>
uint32_t NextGeneration(const T& rSlot) {
  const uint32_t next = rSlot.generation + 1;
  return next == 0 ? 1 : next;
}

Status DeadBody(const char* rWhere) { return Status::Error(std::string(rWhere) + ": no such body (destroyed or never made)"); }

Status CheckOutput(const char* rWhere, const Body* rBody, size_t rSize) {
  if (rBody == nullptr) return DeadBody(rWhere);
  if (rSize != static_cast<size_t>(rBody->count)) {
    return Status::Error(std::string(rWhere) + ": room for " + std::to_string(rSize) + " positions; the body has " +
                         std::to_string(rBody->count));
  }
  return Status::Ok();
}

void RunStage(EStage rStage, Body& rBody, const SolverSettings& rSettings, std::span<const ObstacleView> rObstacles,
              uint64_t rVersion, float rSubstep, float rStep) {
  const float inverseSquare = 1.0f / (rSubstep * rSubstep);
  const ClothMaterial& material = rBody.material;
  switch (rStage) {
    case EStage::FindSupports: FindSupports(rBody, rObstacles, rSettings, rVersion); break;
    case EStage::Predict: Predict(rBody, rSettings.gravity, rSubstep); break;
    case EStage::SolveStretch:
    case EStage::RestoreStretch: SolveStretch(rBody, material.stretchCompliance * inverseSquare); break;
    case EStage::SolveShear: SolveShear(rBody, material.shearCompliance * inverseSquare); break;
    case EStage::SolveBend: SolveBend(rBody, material.bendCompliance * inverseSquare); break;
    case EStage::SolveContacts: SolveContacts(rBody, rSettings.maxDepenetrationSpeed * rSubstep); break;
    case EStage::UpdateVelocities: UpdateVelocities(rBody, rSubstep); break;
    // The share of neighbours' velocity difference removed over the step: 1 - e^(-rate * dt).
    case EStage::DampRelative: DampRelative(rBody, 1.0f - std::exp(-material.internalDamping * rStep)); break;
    case EStage::Count: break;
  }
}

}  // namespace

Solver::Solver() : mState(std::make_unique<State>()) {}
Solver::~Solver() = default;

Status Solver::SetSettings(const SolverSettings& rSettings) {
  if (Status status = ValidateSettings(rSettings); !status) return status;
  for (const auto& body : mState->bodies) {
    if (body->alive && !(body->shortestEdge > rSettings.thickness)) {
      return Status::Error("SetSettings: thickness " + Number(rSettings.thickness) +
                           " is not below the grid spacing " + Number(body->shortestEdge) + " of a live body");
    }
  }
  mState->settings = rSettings;
  ++mState->worldVersion;
  for (const auto& obstacle : mState->obstacles) {
    if (obstacle->alive && (obstacle->shape.Thickness() != rSettings.thickness ||
                            obstacle->shape.Floor() != FloorHeight(rSettings))) {
      obstacle->shape = ObstacleShape(obstacle->vertices, obstacle->indices, rSettings.thickness, FloorHeight(rSettings));
    }
  }
  return Status::Ok();
}

const SolverSettings& Solver::Settings() const { return mState->settings; }
void Solver::SetEnabled(bool rEnabled) { mState->enabled = rEnabled; }
bool Solver::IsEnabled() const { return mState->enabled; }

Status Solver::Step(float rDt) {
  if (!(std::isfinite(rDt) && rDt > 0.0f && rDt <= kMaxStep)) {
    return Status::Error("Step: dt " + Number(rDt) + " must lie in (0, " + Number(kMaxStep) + "] seconds");
  }
  if (!mState->enabled) return Status::Ok();
  const SolverSettings& settings = mState->settings;
  const float substep = rDt / static_cast<float>(settings.substeps);
  for (const auto& slot : mState->bodies) {
    Body& body = *slot;
    if (!body.alive || !body.enabled) continue;
    const BodyId id{static_cast<uint32_t>(&slot - mState->bodies.data()), body.generation};
    mState->views.clear();
    for (const auto& obstacle : mState->obstacles) {
      if (obstacle->alive && obstacle->source != id) mState->views.push_back({&obstacle->shape, obstacle->stackLevel});
    }
    const auto run = [&](EStage rStage) {
      RunStage(rStage, body, settings, mState->views, mState->worldVersion, substep, rDt);
    };
    run(EStage::FindSupports);
    for (int s = 0; s < settings.substeps; ++s) {
      for (auto stage = static_cast<int>(EStage::Predict); stage <= static_cast<int>(EStage::UpdateVelocities); ++stage) {
        run(static_cast<EStage>(stage));
      }
    }
    run(EStage::DampRelative);
  }
  return Status::Ok();
}

Result<BodyId> Solver::CreateBody(const BodyDesc& rDesc) {
  constexpr const char* kWhere = "CreateBody";
  if (rDesc.rows < kMinGridSide || rDesc.columns < kMinGridSide) {
    return Status::Error(std::string(kWhere) + ": a grid of " + std::to_string(rDesc.rows) + " rows by " +
                         std::to_string(rDesc.columns) + " columns; a sheet needs at least " +
                         std::to_string(kMinGridSide) + " of each");
  }
  if (rDesc.rows > kMaxGridSide || rDesc.columns > kMaxGridSide) {
    return Status::Error(std::string(kWhere) + ": a grid of " + std::to_string(rDesc.rows) + " rows by " +
                         std::to_string(rDesc.columns) + " columns; at most " + std::to_string(kMaxGridSide) +
                         " of each");
  }
  const size_t expected = static_cast<size_t>(rDesc.rows) * static_cast<size_t>(rDesc.columns);
  if (rDesc.restPositions.size() != expected) {
    return Status::Error(std::string(kWhere) + ": " + std::to_string(rDesc.restPositions.size()) +
                         " rest positions for a grid of " + std::to_string(rDesc.rows) + " x " +
                         std::to_string(rDesc.columns) + " = " + std::to_string(expected));
  }
  if (Status status = CheckTransform(kWhere, rDesc.localToWorld); !status) return status;
  if (Status status = CheckPositions(kWhere, "rest position", rDesc.restPositions, rDesc.localToWorld); !status) {
    return status;
  }
  if (Status status = ValidateMaterial(rDesc.material); !status) return status;

  auto body = std::make_unique<Body>();
  body->rows = rDesc.rows;
  body->columns = rDesc.columns;
  body->material = rDesc.material;
  body->localToWorld = rDesc.localToWorld;
  body->worldToLocal = glm::inverse(rDesc.localToWorld);
  body->restLocal.assign(rDesc.restPositions.begin(), rDesc.restPositions.end());
  body->enabled = rDesc.enabled;
  BuildBody(*body);
  if (!(body->shortestEdge > 0.0f)) {
    return Status::Error(std::string(kWhere) + ": neighbouring rest positions coincide (a grid edge of length 0)");
  }
  if (!(body->shortestEdge > mState->settings.thickness)) {
    return Status::Error(std::string(kWhere) + ": the grid spacing " + Number(body->shortestEdge) +
                         " is not above the cloth thickness " + Number(mState->settings.thickness));
  }

  auto& slots = mState->bodies;
  size_t slot = 0;
  while (slot < slots.size() && slots[slot]->alive) ++slot;
  body->alive = true;
  body->generation = slot < slots.size() ? NextGeneration(*slots[slot]) : 1;
  const BodyId id{static_cast<uint32_t>(slot), body->generation};
  if (slot < slots.size()) {
    slots[slot] = std::move(body);
  } else {
    slots.push_back(std::move(body));
  }
  return id;
}

bool Solver::DestroyBody(BodyId rBody) {
  Body* body = mState->Find(rBody);
  if (body == nullptr) return false;
  // The slot keeps its generation (so the id stays dead) and drops its arrays.
  body->alive = false;
  body->hot = {};
  body->restLocal = {};
  return true;
}

bool Solver::IsAlive(BodyId rBody) const { return mState->Find(rBody) != nullptr; }

int Solver::BodyCount() const {
  return static_cast<int>(std::count_if(mState->bodies.begin(), mState->bodies.end(),
                                        [](const auto& rBody) { return rBody->alive; }));
}

Status Solver::SetBodyEnabled(BodyId rBody, bool rEnabled) {
  Body* body = mState->Find(rBody);
  if (body == nullptr) return DeadBody("SetBodyEnabled");
  body->enabled = rEnabled;
  return Status::Ok();
}

bool Solver::IsBodyEnabled(BodyId rBody) const {
  const Body* body = mState->Find(rBody);
  return body != nullptr && body->enabled;
}

Status Solver::ResetToRest(BodyId rBody) {
  Body* body = mState->Find(rBody);
  if (body == nullptr) return DeadBody("ResetToRest");
  ResetBodyToRest(*body);
  return Status::Ok();
}

Status Solver::SetTransform(BodyId rBody, const glm::mat4& rLocalToWorld) {
  constexpr const char* kWhere = "SetTransform";
  Body* body = mState->Find(rBody);
  if (body == nullptr) return DeadBody(kWhere);
  if (Status status = CheckTransform(kWhere, rLocalToWorld); !status) return status;
  if (Status status = CheckPositions(kWhere, "rest position", body->restLocal, rLocalToWorld); !status) return status;
  const glm::mat4 oldTransform = body->localToWorld;
  body->localToWorld = rLocalToWorld;
  ComputeRestLengths(*body);
  if (!(body->shortestEdge > mState->settings.thickness)) {
    const float spacing = body->shortestEdge;
    body->localToWorld = oldTransform;
    ComputeRestLengths(*body);
    return Status::Error(std::string(kWhere) + ": the grid spacing " + Number(spacing) +
                         " would not be above the cloth thickness " + Number(mState->settings.thickness));
  }
  body->worldToLocal = glm::inverse(rLocalToWorld);
  return Status::Ok();
}

Status Solver::SetPositions(BodyId rBody, std::span<const glm::vec3> rLocalPositions) {
  constexpr const char* kWhere = "SetPositions";
  Body* body = mState->Find(rBody);
  if (body == nullptr) return DeadBody(kWhere);
  if (rLocalPositions.size() != static_cast<size_t>(body->count)) {
    return Status::Error(std::string(kWhere) + ": " + std::to_string(rLocalPositions.size()) +
                         " positions for a body of " + std::to_string(body->count) + " particles");
  }
  if (Status status = CheckPositions(kWhere, "position", rLocalPositions, body->localToWorld); !status) return status;
  float* p[3] = {body->Hot(EHot::Px), body->Hot(EHot::Py), body->Hot(EHot::Pz)};
  float* q[3] = {body->Hot(EHot::Qx), body->Hot(EHot::Qy), body->Hot(EHot::Qz)};
  float* v[3] = {body->Hot(EHot::Vx), body->Hot(EHot::Vy), body->Hot(EHot::Vz)};
  for (int i = 0; i < body->count; ++i) {
    const glm::vec3 world(body->localToWorld * glm::vec4(rLocalPositions[static_cast<size_t>(i)], 1.0f));
    const int slot = body->Slot(i);
    for (int axis = 0; axis < 3; ++axis) {
      p[axis][slot] = world[axis];
      q[axis][slot] = world[axis];
      v[axis][slot] = 0.0f;
    }
  }
  body->supportsValid = false;
  return Status::Ok();
}

Status Solver::SetPinned(BodyId rBody, int rIndex, bool rPinned) {
  Body* body = mState->Find(rBody);
  if (body == nullptr) return DeadBody("SetPinned");
  if (rIndex < 0 || rIndex >= body->count) {
    return Status::Error("SetPinned: particle " + std::to_string(rIndex) + " outside 0.." +
                         std::to_string(body->count - 1));
  }
  const int slot = body->Slot(rIndex);
  body->Hot(EHot::W)[slot] = rPinned ? 0.0f : 1.0f / body->material.particleMass;
  if (rPinned) {
    body->Hot(EHot::Vx)[slot] = 0.0f;
    body->Hot(EHot::Vy)[slot] = 0.0f;
    body->Hot(EHot::Vz)[slot] = 0.0f;
  }
  return Status::Ok();
}

int Solver::Rows(BodyId rBody) const {
  const Body* body = mState->Find(rBody);
  return body != nullptr ? body->rows : 0;
}

int Solver::Columns(BodyId rBody) const {
  const Body* body = mState->Find(rBody);
  return body != nullptr ? body->columns : 0;
}

int Solver::ParticleCount(BodyId rBody) const {
  const Body* body = mState->Find(rBody);
  return body != nullptr ? body->count : 0;
}

int Solver::StackLevel(BodyId rBody) const {
  const Body* body = mState->Find(rBody);
  return body != nullptr ? body->stackLevel : 0;
}

float Solver::RenderLift(BodyId rBody) const {
  return mState->settings.renderOffset * static_cast<float>(StackLevel(rBody));
}

Status Solver::ReadWorldPositions(BodyId rBody, std::span<glm::vec3> rOut) const {
  const Body* body = mState->Find(rBody);
  if (Status status = CheckOutput("ReadWorldPositions", body, rOut.size()); !status) return status;
  const float* px = body->Hot(EHot::Px);
  const float* py = body->Hot(EHot::Py);
  const float* pz = body->Hot(EHot::Pz);
  for (int i = 0; i < body->count; ++i) {
    const int slot = body->Slot(i);
    rOut[static_cast<size_t>(i)] = {px[slot], py[slot], pz[slot]};
  }
  return Status::Ok();
}

Status Solver::ReadRenderPositions(BodyId rBody, std::span<glm::vec3> rOut) const {
  const Body* body = mState->Find(rBody);
  if (Status status = CheckOutput("ReadRenderPositions", body, rOut.size()); !status) return status;
  const float lift = RenderLift(rBody);
  const float* px = body->Hot(EHot::Px);
  const float* py = body->Hot(EHot::Py);
  const float* pz = body->Hot(EHot::Pz);
  for (int i = 0; i < body->count; ++i) {
    const int slot = body->Slot(i);
    rOut[static_cast<size_t>(i)] =
        glm::vec3(body->worldToLocal * glm::vec4(px[slot], py[slot] + lift, pz[slot], 1.0f));
  }
  return Status::Ok();
}

Status Solver::ReadVelocities(BodyId rBody, std::span<glm::vec3> rOut) const {
  const Body* body = mState->Find(rBody);
  if (Status status = CheckOutput("ReadVelocities", body, rOut.size()); !status) return status;
  const float* vx = body->Hot(EHot::Vx);
  const float* vy = body->Hot(EHot::Vy);
  const float* vz = body->Hot(EHot::Vz);
  for (int i = 0; i < body->count; ++i) {
    const int slot = body->Slot(i);
    rOut[static_cast<size_t>(i)] = {vx[slot], vy[slot], vz[slot]};
  }
  return Status::Ok();
}

Result<ObstacleId> Solver::RegisterObstacle(const ObstacleDesc& rDesc) {
  constexpr const char* kWhere = "RegisterObstacle";
  if (rDesc.vertices.empty()) return Status::Error(std::string(kWhere) + ": the mesh has no vertices");
  if (rDesc.indices.empty() || rDesc.indices.size() % 3 != 0) {
    return Status::Error(std::string(kWhere) + ": " + std::to_string(rDesc.indices.size()) +
                         " indices; a triangle list needs a positive multiple of 3");
  }
  for (size_t k = 0; k < rDesc.indices.size(); ++k) {
    if (rDesc.indices[k] >= rDesc.vertices.size()) {
      return Status::Error(std::string(kWhere) + ": index " + std::to_string(k) + " is " +
                           std::to_string(rDesc.indices[k]) + ", past the " + std::to_string(rDesc.vertices.size()) +
                           " vertices");
    }
  }
  if (Status status = CheckTransform(kWhere, rDesc.localToWorld); !status) return status;
  if (Status status = CheckPositions(kWhere, "vertex", rDesc.vertices, rDesc.localToWorld); !status) return status;
  if (rDesc.stackLevel < 0) {
    return Status::Error(std::string(kWhere) + ": stack level " + std::to_string(rDesc.stackLevel) + " is negative");
  }
  if (!rDesc.source.IsNone() && mState->Find(rDesc.source) == nullptr) {
    return Status::Error(std::string(kWhere) + ": the source body is dead");
  }

  std::vector<glm::vec3> world(rDesc.vertices.size());
  for (size_t i = 0; i < world.size(); ++i) world[i] = glm::vec3(rDesc.localToWorld * glm::vec4(rDesc.vertices[i], 1.0f));

  auto& slots = mState->obstacles;
  size_t slot = 0;
  while (slot < slots.size() && slots[slot]->alive) ++slot;
  if (slot == slots.size()) slots.push_back(std::make_unique<ObstacleSlot>());
  ObstacleSlot& entry = *slots[slot];
  entry.generation = NextGeneration(entry);
  entry.alive = true;
  entry.vertices = std::move(world);
  entry.indices.assign(rDesc.indices.begin(), rDesc.indices.end());
  entry.shape =
      ObstacleShape(entry.vertices, entry.indices, mState->settings.thickness, FloorHeight(mState->settings));
  entry.stackLevel = rDesc.stackLevel;
  entry.source = rDesc.source;
  mState->views.reserve(slots.size());
  ++mState->worldVersion;
  return ObstacleId{static_cast<uint32_t>(slot), entry.generation};
}

Result<ObstacleId> Solver::RegisterBodyAsObstacle(BodyId rBody) {
  const Body* body = mState->Find(rBody);
  if (body == nullptr) return DeadBody("RegisterBodyAsObstacle");
  std::vector<glm::vec3> local(static_cast<size_t>(body->count));
  if (Status status = ReadRenderPositions(rBody, local); !status) return status;
  const std::vector<uint32_t> indices = GridTriangles(body->rows, body->columns);
  ObstacleDesc desc;
  desc.vertices = local;
  desc.indices = indices;
  desc.localToWorld = body->localToWorld;
  desc.stackLevel = body->stackLevel;
  desc.source = rBody;
  return RegisterObstacle(desc);
}

bool Solver::UnregisterObstacle(ObstacleId rObstacle) {
  ObstacleSlot* slot = mState->Find(rObstacle);
  if (slot == nullptr) return false;
  slot->alive = false;
  ++mState->worldVersion;
  slot->shape = ObstacleShape();
  slot->vertices = {};
  slot->indices = {};
  return true;
}

bool Solver::IsAlive(ObstacleId rObstacle) const { return mState->Find(rObstacle) != nullptr; }

int Solver::ObstacleCount() const {
  return static_cast<int>(std::count_if(mState->obstacles.begin(), mState->obstacles.end(),
                                        [](const auto& rSlot) { return rSlot->alive; }));
}

uint64_t Solver::StateHash() const {
  uint64_t hash = 14695981039346656037ull;
  for (const auto& body : mState->bodies) {
    if (!body->alive) continue;
    // In grid order, so the hash does not depend on how the arrays are laid out.
    for (EHot array : {EHot::Px, EHot::Py, EHot::Pz, EHot::Vx, EHot::Vy, EHot::Vz}) {
      const float* values = body->Hot(array);
      for (int i = 0; i < body->count; ++i) HashBytes(hash, &values[body->Slot(i)], sizeof(float));
    }
  }
  return hash;
}

}  // namespace clothsim
