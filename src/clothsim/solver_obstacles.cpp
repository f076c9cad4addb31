// The solver's calls on obstacles: registering a mesh or a body's drawn shape, unregistering.
#include <algorithm>
#include <new>
#include <string>

#include "clothsim/grid.h"
#include "clothsim/solver_state.h"

namespace clothsim {

// Turns triangle meshes into static obstacles that the bodies can lie on, and removes them again.
// A registration passes all its checks before AddObstacle copies the mesh into a slot in world
// space and builds its shape for the current thickness and floor. A body's drawn sheet takes the
// same road, as a mesh made from its lifted positions. Adding or removing an obstacle raises the
// world version, which Step hands to the support search.
Result<ObstacleId> Solver::RegisterObstacle(const ObstacleDesc& rDesc) {
  constexpr const char* kWhere = "RegisterObstacle";
  if (rDesc.vertices.empty()) return Status::Error(std::string(kWhere) + ": the mesh has no vertices");
  // Tested first, so the walk over all indices below has a bounded length.
  if (rDesc.indices.size() > kMaxObstacleIndices) {
    return Status::Error(std::string(kWhere) + ": " + std::to_string(rDesc.indices.size() / 3) +
                         " triangles; at most " + std::to_string(kMaxObstacleIndices / 3));
  }
  if (rDesc.indices.empty() || rDesc.indices.size() % 3 != 0) {
    return Status::Error(std::string(kWhere) + ": " + std::to_string(rDesc.indices.size()) +
                         " indices; a triangle list needs a positive multiple of 3");
  }
  for (size_t k = 0; k < rDesc.indices.size(); ++k) {
    // The shape is built from these indices, so each must name an existing vertex: with 4
    // vertices, 3 is the last one allowed.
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
  // Having no source is fine. A named source must be alive now, but may be destroyed later; the
  // obstacle stays, and a new body in that slot has another generation and is not mistaken for it.
  if (!rDesc.source.IsNone() && mState->Find(rDesc.source) == nullptr) {
    return Status::Error(std::string(kWhere) + ": the source body is dead");
  }

  try {
    return AddObstacle(rDesc);
  } catch (const std::bad_alloc&) {
    return Status::Error(std::string(kWhere) + ": out of memory for " + std::to_string(rDesc.indices.size() / 3) +
                         " triangles");
  }
}

// RegisterObstacle once the description has passed its checks; may throw std::bad_alloc only.
Result<ObstacleId> Solver::AddObstacle(const ObstacleDesc& rDesc) {
  // Obstacles do not move, so the vertices are transformed once and the matrix is not kept.
  std::vector<glm::vec3> world(rDesc.vertices.size());
  for (size_t i = 0; i < world.size(); ++i) {
    world[i] = glm::vec3(rDesc.localToWorld * glm::vec4(rDesc.vertices[i], 1.0f));
  }

  auto& slots = mState->obstacles;
  size_t slot = 0;
  while (slot < slots.size() && slots[slot]->alive) ++slot;
  // Slots are held by pointer, so growing the list does not move the obstacles already in it.
  if (slot == slots.size()) slots.push_back(std::make_unique<ObstacleSlot>());
  ObstacleSlot& entry = *slots[slot];
  // Raised on every use of the slot, so the ids of its earlier obstacles stay dead.
  entry.generation = NextGeneration(entry);
  entry.alive = true;
  entry.vertices = std::move(world);
  entry.indices.assign(rDesc.indices.begin(), rDesc.indices.end());
  // Built from the slot's own copies, which are kept because SetSettings needs them to rebuild the
  // shape for another thickness or floor.
  entry.shape =
      ObstacleShape(entry.vertices, entry.indices, mState->settings.thickness, FloorHeight(mState->settings));
  entry.stackLevel = rDesc.stackLevel;
  entry.source = rDesc.source;
  // Makes room for every slot here, so that Step can fill the list of views without allocating.
  mState->views.reserve(slots.size());
  ++mState->worldVersion;
  return ObstacleId{static_cast<uint32_t>(slot), entry.generation};
}

Result<ObstacleId> Solver::RegisterBodyAsObstacle(BodyId rBody) {
  const Body* body = mState->Find(rBody);
  if (body == nullptr) return DeadBody("RegisterBodyAsObstacle");
  try {
    std::vector<glm::vec3> drawn(static_cast<size_t>(body->count));
    if (Status status = ReadWorldPositions(rBody, drawn); !status) return status;
    const float lift = RenderLift(rBody);
    // Raises the points to the height at which the sheet is drawn. They are already in world
    // space, so the description keeps its identity transform.
    for (glm::vec3& p : drawn) p.y += lift;
    const std::vector<uint32_t> indices = GridTriangles(body->rows, body->columns);
    ObstacleDesc desc;
    desc.vertices = drawn;
    // The description only refers to the two local vectors; they outlive the call below, which
    // copies them.
    desc.indices = indices;
    desc.stackLevel = body->stackLevel;
    // Without this the body would treat its own copy as something to lie on at the next step.
    desc.source = rBody;
    return RegisterObstacle(desc);
  } catch (const std::bad_alloc&) {
    return Status::Error("RegisterBodyAsObstacle: out of memory");
  }
}

bool Solver::UnregisterObstacle(ObstacleId rObstacle) {
  ObstacleSlot* slot = mState->Find(rObstacle);
  if (slot == nullptr) return false;
  slot->alive = false;
  // Tells the support search that the world has changed, since bodies may have been resting on
  // this obstacle.
  ++mState->worldVersion;
  // Frees the memory at once, while the slot itself stays with its generation for reuse.
  slot->shape = ObstacleShape();
  slot->vertices = {};
  slot->indices = {};
  return true;
}

bool Solver::IsAlive(ObstacleId rObstacle) const { return mState->Find(rObstacle) != nullptr; }

// Counts live slots only, as removed obstacles keep their place in the list.
int Solver::ObstacleCount() const {
  return static_cast<int>(std::count_if(mState->obstacles.begin(), mState->obstacles.end(),
                                        [](const auto& rSlot) { return rSlot->alive; }));
}

}  // namespace clothsim
