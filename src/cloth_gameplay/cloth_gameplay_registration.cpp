// Field tables of cloth play's components. Values a level cannot use are refused as the document is
// read (a negative grid size, a negative effect lifetime), naming the file and the place.
#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "cloth_gameplay/camera_manager.h"
#include "cloth_gameplay/cloth_gameplay.h"
#include "cloth_gameplay/cloth_mesh_create.h"
#include "cloth_gameplay/cloth_roll.h"
#include "cloth_gameplay/effect_manager.h"
#include "cloth_gameplay/movers.h"
#include "cloth_gameplay/player_controller.h"
#include "engine/assets/component_registry.h"

namespace {

using Problem = std::optional<std::string>;

template <class T, class V>
void CheckedField(eng::ComponentTypeBuilder<T>& rBuilder, std::string rName, V T::*rMember,
                  std::function<Problem(const V&)> rCheck) {
  rBuilder.Custom(
      std::move(rName),
      [rMember, rCheck](T& rComponent, const eng::Json& rValue, eng::FieldReader& rReader) {
        V value{};
        if (!eng::FieldCodec<V>::Read(rValue, value, rReader)) return false;
        if (Problem problem = rCheck(value)) return rReader.Fail(*problem);
        rComponent.*rMember = value;
        return true;
      },
      [rMember](const T& rFrom, T& rTo, const eng::CloneMap&) { rTo.*rMember = rFrom.*rMember; });
}

// Grid sizes: counts of cells, and a grid this large is nothing a phone could draw anyway.
Problem GridSide(const int& rValue) {
  constexpr int kMaxSide = 1000;
  if (rValue < 0 || rValue > kMaxSide) return "must be a count of cells from 0 to " + std::to_string(kMaxSide) + ", got " + std::to_string(rValue);
  return std::nullopt;
}

Problem NotNegative(const float& rValue) {
  if (!(rValue >= 0.0f)) return "must not be negative, got " + std::to_string(rValue);
  return std::nullopt;
}

Problem Finite(const float& rValue) {
  if (!std::isfinite(rValue)) return std::string("must be a finite number");
  return std::nullopt;
}

Problem UnitShare(const float& rValue) {
  if (!(rValue >= 0.0f && rValue <= 1.0f)) return "must lie in 0..1, got " + std::to_string(rValue);
  return std::nullopt;
}

}  // namespace

void RegisterClothGameplay() {
  auto mesh = eng::RegisterComponent<ClothMeshCreate>("ClothMeshCreate");
  CheckedField<ClothMeshCreate, int>(mesh, "length", &ClothMeshCreate::length, GridSide);
  CheckedField<ClothMeshCreate, int>(mesh, "width", &ClothMeshCreate::width, GridSide);

  auto roll = eng::RegisterComponent<ClothRoll>("ClothRoll");
  CheckedField<ClothRoll, int>(roll, "length", &ClothRoll::length, GridSide);
  CheckedField<ClothRoll, int>(roll, "width", &ClothRoll::width, GridSide);
  roll.Field("HigherClothes", &ClothRoll::HigherClothes);

  eng::RegisterComponent<PlayerController>("PlayerController")
      .Field("simSolver", &PlayerController::simSolver)
      .Field("cover", &PlayerController::cover)
      .Field("body", &PlayerController::body)
      .Field("effect", &PlayerController::effect)
      .Field("DontDestroy", &PlayerController::DontDestroy);

  eng::RegisterComponent<CameraManager>("CameraManager")
      .Field("focusPos", &CameraManager::focusPos)
      .Field("DontDestroy", &CameraManager::DontDestroy);
  eng::RegisterComponent<CameraFollow>("CameraFollow").Field("Target", &CameraFollow::Target);

  auto effects = eng::RegisterComponent<EffectManager>("EffectManager");
  CheckedField<EffectManager, float>(effects, "particleEffectLifetime", &EffectManager::particleEffectLifetime, NotNegative);
  effects.Field("particleEffectPrefabs", &EffectManager::particleEffectPrefabs)
      .Field("DontDestroy", &EffectManager::DontDestroy);
  eng::RegisterComponent<ObjectsPool>("ObjectsPool").Field("prefab", &ObjectsPool::prefab);

  eng::RegisterEnum<ERotateAxis>("ERotateAxis", {{"Up", ERotateAxis::Up}, {"Right", ERotateAxis::Right}, {"Forward", ERotateAxis::Forward}});
  auto move = eng::RegisterComponent<AutoMove>("AutoMove");
  move.Field("oriPos", &AutoMove::oriPos).Field("desPos", &AutoMove::desPos);
  CheckedField<AutoMove, float>(move, "moveSpeed", &AutoMove::moveSpeed, Finite);
  auto rotate = eng::RegisterComponent<AutoRotate>("AutoRotate");
  CheckedField<AutoRotate, float>(rotate, "rotateSpeed", &AutoRotate::rotateSpeed, Finite);
  rotate.Field("axis", &AutoRotate::axis);
  auto character = eng::RegisterComponent<Character>("Character");
  CheckedField<Character, float>(character, "turnSeed", &Character::turnSeed, UnitShare);
}
