// Field tables of the camera and the box collider (and the mesh collider, which has no fields). Each value is checked on its own as it is read
// (keys arrive sorted by name, so "far" comes before "near"); the camera's near < far is a property
// of the pair that a document gets right or the picture shows it.
#include <functional>
#include <optional>
#include <string>

#include "engine/assets/component_registry.h"
#include "engine/physics/physics.h"

namespace eng {
namespace {

using Problem = std::optional<std::string>;

template <class T, class V>
void CheckedField(ComponentTypeBuilder<T>& rBuilder, std::string rName, V T::*rMember, std::function<Problem(const V&)> rCheck) {
  rBuilder.Custom(
      std::move(rName),
      [rMember, rCheck](T& rComponent, const Json& rValue, FieldReader& rReader) {
        V value{};
        if (!FieldCodec<V>::Read(rValue, value, rReader)) return false;
        if (Problem problem = rCheck(value)) return rReader.Fail(*problem);
        rComponent.*rMember = value;
        return true;
      },
      [rMember](const T& rFrom, T& rTo, const CloneMap&) { rTo.*rMember = rFrom.*rMember; });
}

Problem Positive(const float& rValue) {
  if (!(rValue > 0.0f)) return "must be greater than 0, got " + std::to_string(rValue);
  return std::nullopt;
}

}  // namespace

void RegisterPhysicsComponents() {
  auto camera = RegisterComponent<Camera>("Camera");
  CheckedField<Camera, float>(camera, "fov", &Camera::fov, [](const float& rValue) -> Problem {
    if (!(rValue > 0.0f && rValue < 180.0f)) return "must lie between 0 and 180 degrees, got " + std::to_string(rValue);
    return std::nullopt;
  });
  CheckedField<Camera, float>(camera, "near", &Camera::nearClip, Positive);
  CheckedField<Camera, float>(camera, "far", &Camera::farClip, Positive);
  camera.Field("orthographic", &Camera::orthographic);
  CheckedField<Camera, float>(camera, "size", &Camera::size, Positive);
  camera.Field("isMain", &Camera::isMain);
  camera.Field("clearColor", &Camera::clearColor, kColor);

  auto box = RegisterComponent<BoxCollider>("BoxCollider");
  box.Field("center", &BoxCollider::center);
  CheckedField<BoxCollider, glm::vec3>(box, "size", &BoxCollider::size, [](const glm::vec3& rValue) -> Problem {
    if (!(rValue.x >= 0.0f && rValue.y >= 0.0f && rValue.z >= 0.0f)) return std::string("must not be negative on any axis");
    return std::nullopt;
  });

  // The shape comes from code (a roll gives it its sheet), so a document only places it.
  RegisterComponent<MeshCollider>("MeshCollider");
}

}  // namespace eng
