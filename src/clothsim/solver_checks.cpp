// The input checks the solver's calls share.
#include <cmath>
#include <cstdio>
#include <string>

#include <glm/matrix.hpp>

#include "clothsim/solver_state.h"

namespace clothsim {
namespace {

// Holds the tests and message helpers that the calls on bodies and obstacles share, so that both
// refuse the same input in the same words. Each check returns at the first fault it meets and
// changes nothing.
bool Finite(const glm::vec3& rValue) {
  return std::isfinite(rValue.x) && std::isfinite(rValue.y) && std::isfinite(rValue.z);
}

// The limit holds for each axis separately, so the allowed space is a cube around the origin.
bool InRange(const glm::vec3& rValue) {
  return Finite(rValue) && std::fabs(rValue.x) <= kMaxCoordinate && std::fabs(rValue.y) <= kMaxCoordinate &&
         std::fabs(rValue.z) <= kMaxCoordinate;
}

}  // namespace

// Four significant digits, for messages only: 0.0123456 reads as 0.01235.
std::string Number(double rValue) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.4g", rValue);
  return text;
}

Status DeadBody(const char* rWhere) {
  return Status::Error(std::string(rWhere) + ": no such body (destroyed or never made)");
}

Status CheckTransform(const char* rWhere, const glm::mat4& rMatrix) {
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      if (!std::isfinite(rMatrix[c][r])) return Status::Error(std::string(rWhere) + ": the transform is not finite");
    }
  }
  const float det = glm::determinant(rMatrix);
  // Finite entries can still overflow the determinant, hence the first test. A uniform scale
  // enters cubed: 0.001 gives 1e-9 and passes, 0.00001 gives 1e-15 and is refused. The absolute
  // value lets mirroring transforms through.
  if (!std::isfinite(det) || std::fabs(det) < 1e-12f) {
    return Status::Error(std::string(rWhere) + ": the transform cannot be inverted (determinant " + Number(det) + ")");
  }
  return Status::Ok();
}

Status CheckPositions(const char* rWhere, const char* rWhat, std::span<const glm::vec3> rPositions,
                      const glm::mat4& rLocalToWorld) {
  // An empty span passes, so callers check the number of points themselves.
  for (size_t i = 0; i < rPositions.size(); ++i) {
    const glm::vec3& p = rPositions[i];
    if (!Finite(p)) {
      return Status::Error(std::string(rWhere) + ": " + rWhat + " " + std::to_string(i) + " is not finite");
    }
    const glm::vec3 world(rLocalToWorld * glm::vec4(p, 1.0f));
    // The range applies to the point in world space, where it is simulated; a large local
    // coordinate is fine if the transform brings it close.
    if (!InRange(world)) {
      return Status::Error(std::string(rWhere) + ": " + rWhat + " " + std::to_string(i) + " lies farther than " +
                           Number(kMaxCoordinate) + " from the origin");
    }
  }
  return Status::Ok();
}

Status CheckOutput(const char* rWhere, const Body* rBody, size_t rSize) {
  if (rBody == nullptr) return DeadBody(rWhere);
  // The size must match exactly; a larger buffer is refused too.
  if (rSize != static_cast<size_t>(rBody->count)) {
    return Status::Error(std::string(rWhere) + ": room for " + std::to_string(rSize) + " positions; the body has " +
                         std::to_string(rBody->count));
  }
  return Status::Ok();
}

// The lowest height for a particle, which sits in the middle of the cloth: a surface at 0.75 m and
// a thickness of 0.01 m give 0.755 m.
float FloorHeight(const SolverSettings& rSettings) { return rSettings.surfaceHeight + 0.5f * rSettings.thickness; }

}  // namespace clothsim
