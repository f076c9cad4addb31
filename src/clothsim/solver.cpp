// The solver's world: settings, the switch, the order of a step's stages, and the state hash. The
// stages themselves are in body.cpp and substep.cpp; bodies and obstacles in solver_bodies.cpp and
// solver_obstacles.cpp.
#include "clothsim/solver.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "clothsim/solver_state.h"

namespace clothsim {
namespace {

// Runs the simulation one time step at a time and guards the two inputs that could upset it, the
// settings and the step length. Step walks the live, enabled bodies in slot order, collects the
// obstacles each one may lie on and drives it through the stages with RunStage; one body finishes
// its whole step before the next begins. SetSettings checks and prepares everything first and
// commits last, so a refusal leaves the state as it was. StateHash folds the result into one
// number for comparing runs.
constexpr float kMaxStep = 0.25f;

// Works on a running value, so hashing floats one by one gives the same result as hashing them as
// one block. The unsigned multiplication is meant to wrap.
void HashBytes(uint64_t& rHash, const void* rData, size_t rSize) {
  const auto* bytes = static_cast<const unsigned char*>(rData);
  for (size_t i = 0; i < rSize; ++i) {
    rHash ^= bytes[i];
    rHash *= 1099511628211ull;
  }
}

void RunStage(EStage rStage, Body& rBody, const SolverSettings& rSettings, std::span<const ObstacleView> rObstacles,
              uint64_t rVersion, float rSubstep, float rStep) {
  // XPBD divides compliance by the substep squared, which keeps stiffness from depending on the
  // substep length. With a 0.02 s step in 4 substeps, h is 0.005 and this is 40000, so a
  // compliance of 1e-6 reaches the solver as 0.04.
  const float inverseSquare = 1.0f / (rSubstep * rSubstep);
  const ClothMaterial& material = rBody.material;
  switch (rStage) {
    case EStage::FindSupports: FindSupports(rBody, rObstacles, rSettings, rVersion); break;
    case EStage::Predict: Predict(rBody, rSettings.gravity, rSubstep); break;
    case EStage::SolveStretch:
    // Both stages share one routine and one compliance; they differ only in running before or
    // after the contacts.
    case EStage::RestoreStretch: SolveStretch(rBody, material.stretchCompliance * inverseSquare); break;
    case EStage::SolveShear: SolveShear(rBody, material.shearCompliance * inverseSquare); break;
    case EStage::SolveBend: SolveBend(rBody, material.bendCompliance * inverseSquare); break;
    // Speed times substep is a distance, the most a contact may lift in one substep: 1 m/s over
    // 0.005 s gives 5 mm.
    case EStage::SolveContacts: SolveContacts(rBody, rSettings.maxDepenetrationSpeed * rSubstep); break;
    case EStage::UpdateVelocities: UpdateVelocities(rBody, rSubstep); break;
    // The share of neighbours' velocity difference removed over the step: 1 - e^(-rate * dt).
    case EStage::DampRelative: DampRelative(rBody, 1.0f - std::exp(-material.internalDamping * rStep)); break;
    case EStage::Count: break;
  }
}

}  // namespace

Solver::Solver() : mState(std::make_unique<State>()) {}
// Defined here because unique_ptr needs the complete State to delete it, and the header only
// declares that type.
Solver::~Solver() = default;

Status Solver::SetSettings(const SolverSettings& rSettings) {
  if (Status status = ValidateSettings(rSettings); !status) return status;
  for (const auto& body : mState->bodies) {
    // Written as a negated "greater than", so equal values and NaN are refused too. Dead slots are
    // skipped, since their sizes no longer matter.
    if (body->alive && !(body->shortestEdge > rSettings.thickness)) {
      return Status::Error("SetSettings: thickness " + Number(rSettings.thickness) +
                           " is not below the grid spacing " + Number(body->shortestEdge) + " of a live body");
    }
  }
  // Obstacle shapes are built for one thickness and floor; new ones are made before anything changes.
  std::vector<ObstacleShape> rebuilt;
  // Building shapes is the part that can run out of memory. A failure here drops only the local
  // vector, with settings and obstacles still untouched.
  try {
    for (const auto& obstacle : mState->obstacles) {
      if (obstacle->alive && (obstacle->shape.Thickness() != rSettings.thickness ||
                              obstacle->shape.Floor() != FloorHeight(rSettings))) {
        rebuilt.emplace_back(obstacle->vertices, obstacle->indices, rSettings.thickness, FloorHeight(rSettings));
      }
    }
  } catch (const std::bad_alloc&) {
    return Status::Error("SetSettings: out of memory for the obstacles' new shapes");
  }
  size_t next = 0;
  for (const auto& obstacle : mState->obstacles) {
    // Must stay the same test, in the same order, as in the loop above: next pairs each rebuilt
    // shape with its obstacle by position alone.
    if (obstacle->alive && (obstacle->shape.Thickness() != rSettings.thickness ||
                            obstacle->shape.Floor() != FloorHeight(rSettings))) {
      obstacle->shape = std::move(rebuilt[next++]);
    }
  }
  mState->settings = rSettings;
  // The version is handed to FindSupports each step, so the change shows there even when no
  // obstacle needed a new shape.
  ++mState->worldVersion;
  return Status::Ok();
}

const SolverSettings& Solver::Settings() const { return mState->settings; }
void Solver::SetEnabled(bool rEnabled) { mState->enabled = rEnabled; }
bool Solver::IsEnabled() const { return mState->enabled; }

Status Solver::Step(float rDt) {
  // The range is checked before the switch, so a bad dt is refused even while the solver is off.
  if (!(std::isfinite(rDt) && rDt > 0.0f && rDt <= kMaxStep)) {
    return Status::Error("Step: dt " + Number(rDt) + " must lie in (0, " + Number(kMaxStep) + "] seconds");
  }
  if (!mState->enabled) return Status::Ok();
  const SolverSettings& settings = mState->settings;
  const float substep = rDt / static_cast<float>(settings.substeps);
  for (const auto& slot : mState->bodies) {
    Body& body = *slot;
    if (!body.alive || !body.enabled) continue;
    // The loop goes by reference, so the address of the element minus the start of the array gives
    // its slot number.
    const BodyId id{static_cast<uint32_t>(&slot - mState->bodies.data()), body.generation};
    mState->views.clear();
    for (const auto& obstacle : mState->obstacles) {
      // Leaves out obstacles made from this very body, which would otherwise lie on its own copy.
      // An obstacle without a source has generation 0 and matches no live body.
      if (obstacle->alive && obstacle->source != id) mState->views.push_back({&obstacle->shape, obstacle->stackLevel});
    }
    const auto run = [&](EStage rStage) {
      RunStage(rStage, body, settings, mState->views, mState->worldVersion, substep, rDt);
    };
    run(EStage::FindSupports);
    for (int s = 0; s < settings.substeps; ++s) {
      // Walks the enumerators by value, so their order in EStage is the order of execution. A
      // stage added between these two runs in every substep, but needs its own case in RunStage.
      for (auto stage = static_cast<int>(EStage::Predict); stage <= static_cast<int>(EStage::UpdateVelocities);
           ++stage) {
        run(static_cast<EStage>(stage));
      }
    }
    run(EStage::DampRelative);
  }
  return Status::Ok();
}

uint64_t Solver::StateHash() const {
  // Also the result when no body is alive.
  uint64_t hash = 14695981039346656037ull;
  for (const auto& body : mState->bodies) {
    if (!body->alive) continue;
    // In grid order, so the hash does not depend on how the arrays are laid out.
    for (EHot array : {EHot::Px, EHot::Py, EHot::Pz, EHot::Vx, EHot::Vy, EHot::Vz}) {
      const float* values = body->Hot(array);
      // Hashes the raw bits, so 0.0 and -0.0 count as different. Pins and settings are not part of
      // the hash.
      for (int i = 0; i < body->count; ++i) HashBytes(hash, &values[body->Slot(i)], sizeof(float));
    }
  }
  return hash;
}

}  // namespace clothsim
