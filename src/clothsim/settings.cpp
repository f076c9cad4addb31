/*
 * Checks world settings and cloth materials field by field and returns at the first failure, with
 * one line naming the operation, the field and, for most fields, its value. Both entry points
 * share one lower-bound check for plain floats; gravity, the surface height and the substep count
 * have tests of their own. Values are only read, never clamped into range.
 */
#include "clothsim/settings.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "clothsim/limits.h"

namespace clothsim {
namespace {

bool Finite(const glm::vec3& rValue) {
  return std::isfinite(rValue.x) && std::isfinite(rValue.y) && std::isfinite(rValue.z);
}

// Four significant digits: 0.123456 prints as 0.1235, so a value just off a bound can read as the
// bound itself.
std::string Number(float rValue) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.4g", static_cast<double>(rValue));
  return text;
}

// "name is value; it must be what" for a float outside [rMin, inf) (or (rMin, inf) when rOpen).
Status CheckAtLeast(const char* rWhere, const char* rName, float rValue, float rMin, bool rOpen) {
  // NaN would fail either comparison by itself, but infinity would pass, hence the separate finite
  // test. With rMin 0, a value of 0 is refused when rOpen and accepted otherwise.
  const bool ok = std::isfinite(rValue) && (rOpen ? rValue > rMin : rValue >= rMin);
  if (ok) return Status::Ok();
  return Status::Error(std::string(rWhere) + ": " + rName + " is " + Number(rValue) + "; it must be a finite number " +
                       (rOpen ? "above " : "of at least ") + Number(rMin));
}

}  // namespace

Status ValidateSettings(const SolverSettings& rSettings) {
  constexpr const char* kWhere = "SetSettings";
  if (!Finite(rSettings.gravity)) return Status::Error(std::string(kWhere) + ": gravity is not finite");
  if (!std::isfinite(rSettings.surfaceHeight)) {
    return Status::Error(std::string(kWhere) + ": surfaceHeight is not finite");
  }
  // Zero is refused too: ObstacleShape::SupportAt divides by the thickness its shape was built
  // with.
  if (Status s = CheckAtLeast(kWhere, "thickness", rSettings.thickness, 0.0f, true); !s) return s;
  if (rSettings.substeps < 1 || rSettings.substeps > kMaxSubsteps) {
    return Status::Error(std::string(kWhere) + ": substeps is " + std::to_string(rSettings.substeps) +
                         "; it must lie in 1.." + std::to_string(kMaxSubsteps));
  }
  if (Status s = CheckAtLeast(kWhere, "maxDepenetrationSpeed", rSettings.maxDepenetrationSpeed, 0.0f, true); !s) {
    return s;
  }
  return CheckAtLeast(kWhere, "renderOffset", rSettings.renderOffset, 0.0f, false);
}

Status ValidateMaterial(const ClothMaterial& rMaterial) {
  constexpr const char* kWhere = "CreateBody";
  if (Status s = CheckAtLeast(kWhere, "material.particleMass", rMaterial.particleMass, 0.0f, true); !s) return s;
  // Zero is valid for these, unlike the mass above. Table order decides which bad field is
  // reported first, and a new material field goes unchecked until it gets a row here.
  const struct {
    const char* name;
    float value;
  } kNonNegative[] = {
      {"material.stretchCompliance", rMaterial.stretchCompliance},
      {"material.shearCompliance", rMaterial.shearCompliance},
      {"material.bendCompliance", rMaterial.bendCompliance},
      {"material.damping", rMaterial.damping},
      {"material.internalDamping", rMaterial.internalDamping},
      {"material.staticFriction", rMaterial.staticFriction},
      {"material.kineticFriction", rMaterial.kineticFriction},
  };
  for (const auto& field : kNonNegative) {
    if (Status s = CheckAtLeast(kWhere, field.name, field.value, 0.0f, false); !s) return s;
  }
  return Status::Ok();
}

}  // namespace clothsim
