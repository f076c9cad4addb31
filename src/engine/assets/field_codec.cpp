// The non-template readers behind the scalar, colour and reference codecs.
#include "engine/assets/field_codec.h"

#include <cmath>
#include <cstdio>

namespace eng::codec {
namespace {

// Shared tail of the type errors, as in "expected a boolean, got a string".
std::string Got(const Json& rValue) { return ", got " + std::string(JsonKindName(rValue)); }

// Returns -1 for any other character, so that the caller can tell it from the valid digit 0.
int HexDigit(char rChar) {
  if (rChar >= '0' && rChar <= '9') return rChar - '0';
  if (rChar >= 'a' && rChar <= 'f') return rChar - 'a' + 10;
  if (rChar >= 'A' && rChar <= 'F') return rChar - 'A' + 10;
  return -1;
}

std::string NumberText(double rValue) {
  char text[32];
  std::snprintf(text, sizeof(text), "%g", rValue);
  return text;
}

// The length picks the format: 7 characters give three channels and leave alpha at 1, 9 give four.
// Channel n takes the characters at 1 + 2n and 2 + 2n, so in "#80FF00" channel 0 is 8 * 16 + 0 =
// 128, stored as 128 / 255, about 0.502. rOut is written only after the last digit passes, so a
// bad colour leaves it as it was.
bool ReadHexColor(const std::string& rText, glm::vec4& rOut, FieldReader& rReader) {
  if (rText.empty() || rText[0] != '#' || (rText.size() != 7 && rText.size() != 9)) {
    return rReader.Fail("'" + rText + "' is not a colour: write \"#RRGGBB\" or \"#RRGGBBAA\"");
  }
  const size_t digits = rText.size() - 1;
  glm::vec4 color{1.0f};
  for (size_t channel = 0; channel < digits / 2; ++channel) {
    const int high = HexDigit(rText[1 + channel * 2]);
    const int low = HexDigit(rText[2 + channel * 2]);
    if (high < 0 || low < 0) return rReader.Fail("'" + rText + "' is not a colour: it has a character that is not hexadecimal");
    color[static_cast<glm::length_t>(channel)] = static_cast<float>(high * 16 + low) / 255.0f;
  }
  rOut = color;
  return true;
}

}  // namespace

bool ReadBool(const Json& rValue, bool& rOut, FieldReader& rReader) {
  if (!rValue.is_boolean()) return rReader.Fail("expected a boolean" + Got(rValue));
  rOut = rValue.get<bool>();
  return true;
}

bool ReadNumber(const Json& rValue, double& rOut, FieldReader& rReader) {
  if (!rValue.is_number()) return rReader.Fail("expected a number" + Got(rValue));
  rOut = rValue.get<double>();
  return true;
}

bool ReadFloat(const Json& rValue, float& rOut, FieldReader& rReader) {
  double value = 0.0;
  if (!ReadNumber(rValue, value, rReader)) return false;
  // Checked before the cast, since converting a double beyond float's range is undefined
  // behaviour: 1e39 is refused here. A value within the range may still lose precision.
  if (std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max())) {
    return rReader.Fail("the number " + NumberText(value) + " is too large for this field");
  }
  rOut = static_cast<float>(value);
  return true;
}

bool ReadInteger(const Json& rValue, long long rMin, long long rMax, long long& rOut, FieldReader& rReader) {
  const std::string range = " (" + std::to_string(rMin) + " to " + std::to_string(rMax) + ")";
  // Has to come before is_number_integer, which is also true for unsigned values: read as a long
  // long, 18446744073709551615 would turn into -1 and could pass the range check.
  if (rValue.is_number_unsigned()) {
    const auto value = rValue.get<unsigned long long>();
    if (value > static_cast<unsigned long long>(rMax)) return rReader.Fail(std::to_string(value) + " is out of range" + range);
    rOut = static_cast<long long>(value);
    return true;
  }
  if (rValue.is_number_integer()) {
    const auto value = rValue.get<long long>();
    if (value < rMin || value > rMax) return rReader.Fail(std::to_string(value) + " is out of range" + range);
    rOut = value;
    return true;
  }
  if (rValue.is_number_float()) {
    // 64.0 is as whole as 64 (generated documents write it so); 2.5 is not.
    const double value = rValue.get<double>();
    // Tested before the range, so 300.5 in a field of 0 to 255 is reported as not whole.
    if (std::floor(value) != value) return rReader.Fail("expected a whole number, got " + NumberText(value));
    if (value < static_cast<double>(rMin) || value > static_cast<double>(rMax)) {
      return rReader.Fail(NumberText(value) + " is out of range" + range);
    }
    rOut = static_cast<long long>(value);
    return true;
  }
  return rReader.Fail("expected an integer" + Got(rValue));
}

bool ReadString(const Json& rValue, std::string& rOut, FieldReader& rReader) {
  if (!rValue.is_string()) return rReader.Fail("expected a string" + Got(rValue));
  // Borrowed rather than copied, so an overlong string is refused before a copy is made here. The
  // limit counts bytes, not characters, and a string of exactly kMaxFieldStringBytes passes.
  const auto& text = rValue.get_ref<const std::string&>();
  if (text.size() > kMaxFieldStringBytes) {
    return rReader.Fail("a string of " + std::to_string(text.size()) + " bytes, longer than a field may hold (" +
                        std::to_string(kMaxFieldStringBytes) + ")");
  }
  rOut = text;
  return true;
}

bool ReadColor(const Json& rValue, glm::vec4& rOut, FieldReader& rReader) {
  if (rValue.is_string()) return ReadHexColor(rValue.get_ref<const std::string&>(), rOut, rReader);
  if (!rValue.is_array() || (rValue.size() != 3 && rValue.size() != 4)) {
    std::string got(JsonKindName(rValue));
    if (rValue.is_array()) got = "an array of " + std::to_string(rValue.size());
    return rReader.Fail("expected a colour ([r, g, b, a] in 0..1 or \"#RRGGBB\"), got " + got);
  }
  // Alpha starts at 1, so [1, 0.5, 0] comes out opaque. Filling a local keeps rOut unchanged when
  // a later channel fails.
  glm::vec4 color{1.0f};
  for (size_t i = 0; i < rValue.size(); ++i) {
    auto scope = rReader.Enter(i);
    float channel = 0.0f;
    if (!ReadFloat(rValue[i], channel, rReader)) return false;
    if (channel < 0.0f || channel > 1.0f) {
      return rReader.Fail("a colour channel is 0..1, got " + NumberText(static_cast<double>(channel)));
    }
    color[static_cast<glm::length_t>(i)] = channel;
  }
  rOut = color;
  return true;
}

bool ReadReference(const Json& rValue, bool rAllowComponent, SceneObject*& rObject, std::string& rComponentType,
                   FieldReader& rReader) {
  // Cleared first so that a null value can return true with no object. Callers must therefore
  // check the result before the pointer: null with true is an empty reference, null with false a
  // failure.
  rObject = nullptr;
  rComponentType.clear();
  if (rValue.is_null()) return true;
  if (!rValue.is_object() || !rValue.contains("ref")) {
    return rReader.Fail("expected a reference {\"ref\": \"Path/From/Root\"}" + Got(rValue));
  }
  for (const auto& [key, value] : rValue.items()) {
    auto scope = rReader.Enter(key);
    if (key == "ref") {
      if (!value.is_string()) return rReader.Fail("expected a path string" + Got(value));
    } else if (key == "component") {
      if (!rAllowComponent) return rReader.Fail("this field holds an object; its reference takes no \"component\"");
      if (!value.is_string()) return rReader.Fail("expected a component type name" + Got(value));
      rComponentType = value.get<std::string>();
    } else {
      return rReader.Fail("unknown key '" + key + "' of a reference");
    }
  }
  // Resolved after the loop, once "ref" is known to be a string (get_ref throws on another type)
  // and "component" has been checked whatever the key order. The key's scope has ended by now, so
  // an unresolved path is reported at the reference itself.
  rObject = rReader.ResolvePath(rValue["ref"].get_ref<const std::string&>());
  return rObject != nullptr;
}

}  // namespace eng::codec
