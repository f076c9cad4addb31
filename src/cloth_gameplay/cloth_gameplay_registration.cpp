// Field tables of cloth play's components. Values a level cannot use are refused as the document is
// read (a negative grid size, a negative effect lifetime), naming the file and the place; so are
// sheets larger than the solver simulates and rolls that lie above one another in a circle.
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "cloth_gameplay/camera_manager.h"
#include "cloth_gameplay/cloth_gameplay.h"
#include "cloth_gameplay/cloth_mesh_create.h"
#include "cloth_gameplay/cloth_roll.h"
#include "cloth_gameplay/effect_manager.h"
#include "cloth_gameplay/movers.h"
#include "cloth_gameplay/player_controller.h"
#include "clothsim/limits.h"
#include "engine/assets/component_registry.h"
#include "engine/scene_object.h"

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

// A sheet of length x width cells has (length + 1) x (width + 1) vertices, each a particle of the
// solver once it is spread: the sides alone allow a million, the solver takes clothsim::kMaxParticles.
// Checked on the whole component, at the side the entry gives (or the entry itself).
template <class T>
bool SheetFits(const T& rComponent, const eng::Json& rEntry, eng::FieldReader& rReader) {
  const int64_t vertices = (int64_t{rComponent.length} + 1) * (int64_t{rComponent.width} + 1);
  if (vertices <= clothsim::kMaxParticles) return true;
  std::optional<eng::FieldReader::Scope> at;
  if (rEntry.contains("length")) {
    at.emplace(rReader, "length");
  } else if (rEntry.contains("width")) {
    at.emplace(rReader, "width");
  }
  return rReader.Fail("a sheet of " + std::to_string(rComponent.length) + " x " + std::to_string(rComponent.width) +
                      " cells has " + std::to_string(vertices) + " vertices, more than the cloth solver simulates (" +
                      std::to_string(clothsim::kMaxParticles) + ")");
}

// A roll lists the rolls lying above it; rolls that lie above one another in a circle can never be
// spread in an order that layers them, so the level could not be finished. Every circle holds an
// entry this document wrote (a template's own circles were refused when it was read), so the search
// starts only from rolls whose entry gives HigherClothes, and the fault is named at the element of
// that list that leads into the circle. Rolls whose whole reach was walked without meeting a circle
// are kept in rMemo for the document, so its rolls are walked once in all, however they are linked.
bool NoCircleAbove(const ClothRoll& rRoll, const eng::Json& rEntry, eng::FieldReader& rReader, std::shared_ptr<void>& rMemo) {
  if (!rEntry.contains("HigherClothes")) return true;
  using Settled = std::unordered_set<const ClothRoll*>;
  if (rMemo == nullptr) rMemo = std::make_shared<Settled>();
  Settled& settled = *std::static_pointer_cast<Settled>(rMemo);
  // Depth-first over "lies above", with the way back and where each roll on it stands.
  struct Step {
    const ClothRoll* roll;
    size_t next;  // the next of its HigherClothes to follow
  };
  std::vector<Step> path{{&rRoll, 0}};
  std::unordered_map<const ClothRoll*, size_t> onPath{{&rRoll, 0}};
  while (!path.empty()) {
    Step& top = path.back();
    if (top.next >= top.roll->HigherClothes.size()) {
      settled.insert(top.roll);
      onPath.erase(top.roll);
      path.pop_back();
      continue;
    }
    const ClothRoll* above = top.roll->HigherClothes[top.next++].Get();
    if (above == nullptr || settled.contains(above)) continue;
    if (auto back = onPath.find(above); back != onPath.end()) {
      std::string circle;
      for (size_t i = back->second; i < path.size(); ++i) circle += "'" + path[i].roll->Owner().Path() + "' -> ";
      circle += "'" + above->Owner().Path() + "'";
      auto field = rReader.Enter("HigherClothes");
      auto element = rReader.Enter(path.front().next - 1);
      if (above == top.roll) {
        if (above == &rRoll) return rReader.Fail("the roll lists itself among the rolls above it");
        return rReader.Fail("leads to '" + above->Owner().Path() + "', which lists itself among the rolls above it");
      }
      const std::string why = "lie above one another in a circle (" + circle +
                              ", each listing the next in HigherClothes); no order of presses could layer them";
      return rReader.Fail(above == &rRoll ? "the rolls " + why : "leads to rolls that " + why);
    }
    onPath.emplace(above, path.size());
    path.push_back({above, 0});
  }
  return true;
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
  mesh.Check([](const ClothMeshCreate& rSheet, const eng::Json& rEntry, eng::FieldReader& rReader, std::shared_ptr<void>&) {
    return SheetFits(rSheet, rEntry, rReader);
  });

  auto roll = eng::RegisterComponent<ClothRoll>("ClothRoll");
  CheckedField<ClothRoll, int>(roll, "length", &ClothRoll::length, GridSide);
  CheckedField<ClothRoll, int>(roll, "width", &ClothRoll::width, GridSide);
  roll.Field("HigherClothes", &ClothRoll::HigherClothes);
  roll.Check([](const ClothRoll& rRoll, const eng::Json& rEntry, eng::FieldReader& rReader, std::shared_ptr<void>& rMemo) {
    return SheetFits(rRoll, rEntry, rReader) && NoCircleAbove(rRoll, rEntry, rReader, rMemo);
  });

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
