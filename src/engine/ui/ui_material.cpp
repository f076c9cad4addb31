/*
 * Stores a material's properties in a flat list searched by name. Both setters go through Set,
 * which overwrites a match or appends a new entry, and the getters check the kind before they read
 * the shared four-component value.
 */
#include "engine/ui/ui_material.h"

#include <algorithm>

#include "engine/log.h"

namespace eng {

namespace {

// Serves both the const and the mutable Find: the return type follows the constness of the list,
// and front() is never evaluated, so an empty list is fine. The pointer leads into the vector, so
// a later append can invalidate it.
template <class TProperties>
auto FindIn(TProperties& rProperties, std::string_view rName) -> decltype(&rProperties.front()) {
  auto it = std::find_if(rProperties.begin(), rProperties.end(), [rName](const MaterialProperty& rProperty) { return rProperty.name == rName; });
  return it == rProperties.end() ? nullptr : &*it;
}

}  // namespace

const MaterialProperty* UiMaterial::Find(std::string_view rName) const { return FindIn(mProperties, rName); }

MaterialProperty* UiMaterial::Find(std::string_view rName) { return FindIn(mProperties, rName); }

bool UiMaterial::Set(std::string_view rName, EMaterialProperty rKind, glm::vec4 rValue) {
  if (MaterialProperty* found = Find(rName)) {
    // On a kind mismatch the stored value stays untouched.
    if (found->kind != rKind) {
      Log::Error("material '" + mShader + "': property '" + std::string(rName) + "' is a " +
                 (found->kind == EMaterialProperty::Float ? "float" : "vector") + ", not a " +
                 (rKind == EMaterialProperty::Float ? "float" : "vector"));
      return false;
    }
    found->value = rValue;
    return true;
  }
  mProperties.push_back({std::string(rName), rKind, rValue});
  return true;
}

bool UiMaterial::SetFloat(std::string_view rName, float rValue) { return Set(rName, EMaterialProperty::Float, glm::vec4(rValue, 0.0f, 0.0f, 0.0f)); }

bool UiMaterial::SetVector(std::string_view rName, glm::vec4 rValue) { return Set(rName, EMaterialProperty::Vector, rValue); }

std::optional<float> UiMaterial::GetFloat(std::string_view rName) const {
  const MaterialProperty* found = Find(rName);
  if (found == nullptr || found->kind != EMaterialProperty::Float) return std::nullopt;
  return found->value.x;
}

std::optional<glm::vec4> UiMaterial::GetVector(std::string_view rName) const {
  const MaterialProperty* found = Find(rName);
  if (found == nullptr || found->kind != EMaterialProperty::Vector) return std::nullopt;
  return found->value;
}

}  // namespace eng
