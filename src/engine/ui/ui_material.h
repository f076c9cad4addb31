// A material of a UI graphic: the name of the shader that draws it and its named properties (floats
// and 4-vectors, e.g. a mask's "_Center" and "_Slider"). Each image owns its material as a value, so
// two instances of one template never share property values. Writing an existing property does not
// allocate; a property keeps the kind it was created with.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace eng {

enum class EMaterialProperty { Float, Vector };

struct MaterialProperty {
  std::string name;
  EMaterialProperty kind = EMaterialProperty::Float;
  glm::vec4 value{0.0f};  // a float lives in x
};

class UiMaterial {
 public:
  const std::string& Shader() const { return mShader; }
  void SetShader(std::string rShader) { mShader = std::move(rShader); }

  // A write of the other kind to an existing property is refused with an error and returns false.
  bool SetFloat(std::string_view rName, float rValue);
  bool SetVector(std::string_view rName, glm::vec4 rValue);
  // None when the property is missing or of the other kind.
  std::optional<float> GetFloat(std::string_view rName) const;
  std::optional<glm::vec4> GetVector(std::string_view rName) const;
  bool Has(std::string_view rName) const { return Find(rName) != nullptr; }
  std::span<const MaterialProperty> Properties() const { return mProperties; }

 private:
  const MaterialProperty* Find(std::string_view rName) const;
  MaterialProperty* Find(std::string_view rName);
  bool Set(std::string_view rName, EMaterialProperty rKind, glm::vec4 rValue);

  std::string mShader;
  std::vector<MaterialProperty> mProperties;
};

}  // namespace eng
