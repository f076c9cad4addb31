// Field tables of the cloth components. Each number is checked on its own as it is read (the solver
// checks the settings as a whole when the level starts, and names the object if they do not fit).
#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "engine/assets/component_registry.h"
#include "engine/cloth/cloth_components.h"

namespace eng {
namespace {

using Problem = std::optional<std::string>;

// Adds one field whose value sits one level down, in a record R that the component T holds by
// value. The two member pointers are followed in turn, first to the record and then to the number
// in it. Callers spell out T, R and V because a plain function such as Positive cannot be deduced
// as a std::function parameter.
template <class T, class R, class V>
void CheckedMember(ComponentTypeBuilder<T>& rBuilder, std::string rName, R T::*rRecord, V R::*rMember,
                   std::function<Problem(const V&)> rCheck) {
  // Custom gets the document key, a reader and a clone step; the clone step copies this one member
  // and does not run the check again.
  rBuilder.Custom(
      std::move(rName),
      [rRecord, rMember, rCheck](T& rComponent, const Json& rValue, FieldReader& rReader) {
        // Reading into a local keeps the component's current value when the read or the check
        // fails; the member is assigned only after both pass.
        V value{};
        if (!FieldCodec<V>::Read(rValue, value, rReader)) return false;
        if (Problem problem = rCheck(value)) return rReader.Fail(*problem);
        (rComponent.*rRecord).*rMember = value;
        return true;
      },
      [rRecord, rMember](const T& rFrom, T& rTo, const CloneMap&) { (rTo.*rRecord).*rMember = (rFrom.*rRecord).*rMember; });
}

Problem Positive(const float& rValue) {
  // NaN fails the comparison and infinity fails isfinite, so both are refused along with zero. For
  // 0 the text ends in "got 0.000000", as to_string prints six decimals.
  if (!(rValue > 0.0f) || !std::isfinite(rValue)) return "must be a number greater than 0, got " + std::to_string(rValue);
  return std::nullopt;
}
Problem NotNegative(const float& rValue) {
  // Unlike Positive, this accepts zero, negative zero included.
  if (!(rValue >= 0.0f) || !std::isfinite(rValue)) return "must be a number not below 0, got " + std::to_string(rValue);
  return std::nullopt;
}
Problem Finite(const float& rValue) {
  if (!std::isfinite(rValue)) return std::string("must be a finite number");
  return std::nullopt;
}
Problem FiniteVector(const glm::vec3& rValue) {
  // One bad component refuses the whole vector; zero and negative components pass.
  if (!std::isfinite(rValue.x) || !std::isfinite(rValue.y) || !std::isfinite(rValue.z)) return std::string("must be finite numbers");
  return std::nullopt;
}
// The solver's own bound (clothsim/limits.h): a document that asks for more would load and then have
// its settings refused when the level starts.
Problem Substeps(const int& rValue) {
  constexpr int kMaxSubsteps = clothsim::kMaxSubsteps;
  // Both ends are allowed: 1 and kMaxSubsteps pass, while 0 and kMaxSubsteps + 1 are refused.
  if (rValue < 1 || rValue > kMaxSubsteps) return "must be from 1 to " + std::to_string(kMaxSubsteps) + ", got " + std::to_string(rValue);
  return std::nullopt;
}

}  // namespace

void RegisterClothComponents() {
  using S = clothsim::SolverSettings;
  // The returned builder is passed to each CheckedMember call below, which adds one document key
  // to it.
  auto solver = RegisterComponent<ClothSolver>("ClothSolver");
  CheckedMember<ClothSolver, S, glm::vec3>(solver, "gravity", &ClothSolver::settings, &S::gravity, FiniteVector);
  // A height may be negative, so only NaN and infinity are refused.
  CheckedMember<ClothSolver, S, float>(solver, "surfaceHeight", &ClothSolver::settings, &S::surfaceHeight, Finite);
  CheckedMember<ClothSolver, S, float>(solver, "thickness", &ClothSolver::settings, &S::thickness, Positive);
  CheckedMember<ClothSolver, S, int>(solver, "substeps", &ClothSolver::settings, &S::substeps, Substeps);
  CheckedMember<ClothSolver, S, float>(solver, "maxDepenetrationSpeed", &ClothSolver::settings, &S::maxDepenetrationSpeed, Positive);
  CheckedMember<ClothSolver, S, float>(solver, "renderOffset", &ClothSolver::settings, &S::renderOffset, NotNegative);

  using M = clothsim::ClothMaterial;
  auto body = RegisterComponent<ClothBody>("ClothBody");
  CheckedMember<ClothBody, M, float>(body, "particleMass", &ClothBody::material, &M::particleMass, Positive);
  CheckedMember<ClothBody, M, float>(body, "stretchCompliance", &ClothBody::material, &M::stretchCompliance, NotNegative);
  CheckedMember<ClothBody, M, float>(body, "shearCompliance", &ClothBody::material, &M::shearCompliance, NotNegative);
  CheckedMember<ClothBody, M, float>(body, "bendCompliance", &ClothBody::material, &M::bendCompliance, NotNegative);
  CheckedMember<ClothBody, M, float>(body, "damping", &ClothBody::material, &M::damping, NotNegative);
  // The two frictions are checked separately; nothing here compares one with the other.
  CheckedMember<ClothBody, M, float>(body, "staticFriction", &ClothBody::material, &M::staticFriction, NotNegative);
  CheckedMember<ClothBody, M, float>(body, "kineticFriction", &ClothBody::material, &M::kineticFriction, NotNegative);

  // These two types are registered without any fields of their own here, so the returned builders
  // are dropped.
  RegisterComponent<ClothRenderer>("ClothRenderer");
  RegisterComponent<ClothCollider>("ClothCollider");
}

}  // namespace eng
