// The solver's calls on bodies: creation with its checks, destruction, the switches, reset, placing,
// pins and reading the state back.
#include <algorithm>
#include <new>
#include <string>

#include <glm/matrix.hpp>

#include "clothsim/grid.h"
#include "clothsim/solver_state.h"

namespace clothsim {

// Owns the life of a body, from a checked description to a dead slot, and moves particle data in
// and out of it. Calls look the id up first and answer a dead one with an error, false or zero.
// Creation builds the body outside the slot list and stores it only once nothing can be refused
// any more. Particles are addressed in grid order from outside, and Slot turns that index into a
// place in the body's arrays, which hold world-space values. Positions therefore pass through
// localToWorld on the way in and, for rendering, through worldToLocal on the way out.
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
  // Widened before multiplying, so the product cannot overflow an int. The side limits alone are
  // not enough: 4096 x 4096 passes them but makes 16777216 particles, while 512 x 512 = 262144
  // just fits.
  const size_t expected = static_cast<size_t>(rDesc.rows) * static_cast<size_t>(rDesc.columns);
  if (expected > static_cast<size_t>(kMaxParticles)) {
    return Status::Error(std::string(kWhere) + ": a grid of " + std::to_string(expected) + " particles; at most " +
                         std::to_string(kMaxParticles));
  }
  if (rDesc.restPositions.size() != expected) {
    return Status::Error(std::string(kWhere) + ": " + std::to_string(rDesc.restPositions.size()) +
                         " rest positions for a grid of " + std::to_string(rDesc.rows) + " x " +
                         std::to_string(rDesc.columns) + " = " + std::to_string(expected));
  }
  // The transform comes first because the position check applies it to every point.
  if (Status status = CheckTransform(kWhere, rDesc.localToWorld); !status) return status;
  if (Status status = CheckPositions(kWhere, "rest position", rDesc.restPositions, rDesc.localToWorld); !status) {
    return status;
  }
  if (Status status = ValidateMaterial(rDesc.material); !status) return status;

  // AddBody touches the slot list only in its last step, so running out of memory leaves the
  // solver's bodies as they were.
  try {
    return AddBody(rDesc);
  } catch (const std::bad_alloc&) {
    return Status::Error(std::string(kWhere) + ": out of memory for a grid of " + std::to_string(expected) +
                         " particles");
  }
}

// CreateBody once the description has passed its checks; may throw std::bad_alloc, nothing else.
Result<BodyId> Solver::AddBody(const BodyDesc& rDesc) {
  constexpr const char* kWhere = "CreateBody";
  // Held by a local pointer until it is accepted; an early return or an exception frees it.
  auto body = std::make_unique<Body>();
  body->rows = rDesc.rows;
  body->columns = rDesc.columns;
  body->material = rDesc.material;
  body->localToWorld = rDesc.localToWorld;
  body->worldToLocal = glm::inverse(rDesc.localToWorld);
  body->restLocal.assign(rDesc.restPositions.begin(), rDesc.restPositions.end());
  body->enabled = rDesc.enabled;
  // The checks below read shortestEdge, so they have to follow this call.
  BuildBody(*body);
  // A zero edge would fail the thickness check as well; testing it first gives the caller the real
  // reason.
  if (!(body->shortestEdge > 0.0f)) {
    return Status::Error(std::string(kWhere) + ": neighbouring rest positions coincide (a grid edge of length 0)");
  }
  if (!(body->shortestEdge > mState->settings.thickness)) {
    return Status::Error(std::string(kWhere) + ": the grid spacing " + Number(body->shortestEdge) +
                         " is not above the cloth thickness " + Number(mState->settings.thickness));
  }

  auto& slots = mState->bodies;
  // Takes the first dead slot before growing the list, so the list is never longer than the most
  // bodies alive at once.
  size_t slot = 0;
  while (slot < slots.size() && slots[slot]->alive) ++slot;
  body->alive = true;
  // A reused slot continues from the generation of the body that died there, which keeps old ids
  // dead. A new slot starts at 1, because 0 names no body. This must be read before the old body
  // is replaced below.
  body->generation = slot < slots.size() ? NextGeneration(*slots[slot]) : 1;
  const BodyId id{static_cast<uint32_t>(slot), body->generation};
  if (slot < slots.size()) {
    slots[slot] = std::move(body);
  } else {
    slots.push_back(std::move(body));
  }
  return id;
}

// Destroying the same id twice is harmless: the second call finds nothing and returns false. Other
// slots do not move, so their ids stay valid.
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

// Dead bodies remain in the list until their slot is reused, so its size is not the answer.
int Solver::BodyCount() const {
  return static_cast<int>(std::count_if(mState->bodies.begin(), mState->bodies.end(),
                                        [](const auto& rBody) { return rBody->alive; }));
}

// Only Step passes over a disabled body; it can still be read, placed and pinned, and it still
// counts in StateHash.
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
  // Tests the stored rest shape under the new transform, since points that were in range before
  // may now lie too far out.
  if (Status status = CheckPositions(kWhere, "rest position", body->restLocal, rLocalToWorld); !status) return status;
  // ComputeRestLengths works from the transform stored in the body, so the new one has to be put
  // in place before its spacing can be judged. The old one is kept for the way back.
  const glm::mat4 oldTransform = body->localToWorld;
  body->localToWorld = rLocalToWorld;
  ComputeRestLengths(*body);
  // A transform that scales by 0.5 turns a spacing of 0.02 m into 0.01 m, which is refused at a
  // thickness of 0.012 m.
  if (!(body->shortestEdge > mState->settings.thickness)) {
    // Saved for the message, because restoring the old lengths overwrites it.
    const float spacing = body->shortestEdge;
    body->localToWorld = oldTransform;
    ComputeRestLengths(*body);
    return Status::Error(std::string(kWhere) + ": the grid spacing " + Number(spacing) +
                         " would not be above the cloth thickness " + Number(mState->settings.thickness));
  }
  // Updated only after acceptance, so the refusal above has no inverse to restore. The two
  // matrices must always match, or ReadRenderPositions would return points in the wrong space.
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
  // Every point is checked before the first is written, so a bad one cannot leave the sheet half
  // moved.
  if (Status status = CheckPositions(kWhere, "position", rLocalPositions, body->localToWorld); !status) return status;
  float* p[3] = {body->Hot(EHot::Px), body->Hot(EHot::Py), body->Hot(EHot::Pz)};
  float* q[3] = {body->Hot(EHot::Qx), body->Hot(EHot::Qy), body->Hot(EHot::Qz)};
  float* v[3] = {body->Hot(EHot::Vx), body->Hot(EHot::Vy), body->Hot(EHot::Vz)};
  for (int i = 0; i < body->count; ++i) {
    const glm::vec3 world(body->localToWorld * glm::vec4(rLocalPositions[static_cast<size_t>(i)], 1.0f));
    const int slot = body->Slot(i);
    for (int axis = 0; axis < 3; ++axis) {
      p[axis][slot] = world[axis];
      // Q gets the same point as P and the velocity is cleared, so the jump to the new place does
      // not turn into motion.
      q[axis][slot] = world[axis];
      v[axis][slot] = 0.0f;
    }
  }
  // The supports were found for the old places and must be looked up again.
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
  // Pinning is stored as a W of 0, and unpinning brings back one over the mass: 0.002 kg gives
  // 500.
  body->Hot(EHot::W)[slot] = rPinned ? 0.0f : 1.0f / body->material.particleMass;
  // Clears what speed the particle had, so it does not resume an old motion when it is unpinned
  // later.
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

// 0 can mean a dead id as well as a body on the bare surface; IsAlive tells them apart.
int Solver::StackLevel(BodyId rBody) const {
  const Body* body = mState->Find(rBody);
  return body != nullptr ? body->stackLevel : 0;
}

// At an offset of 0.001 m and level 3 the lift is 0.003 m. A dead id has level 0 and so no lift.
float Solver::RenderLift(BodyId rBody) const {
  return mState->settings.renderOffset * static_cast<float>(StackLevel(rBody));
}

Status Solver::ReadWorldPositions(BodyId rBody, std::span<glm::vec3> rOut) const {
  const Body* body = mState->Find(rBody);
  // Also covers a null body, so the pointer may be used freely after this line.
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
    // The lift is added along world y before going back to the body's own space; added afterwards,
    // it would follow the body's rotation and scale.
    rOut[static_cast<size_t>(i)] =
        glm::vec3(body->worldToLocal * glm::vec4(px[slot], py[slot] + lift, pz[slot], 1.0f));
  }
  return Status::Ok();
}

// Velocities stay in world space; unlike the render positions they are not turned back by the
// transform.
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

}  // namespace clothsim
