/*
 * Reads optional typed fields from a parsed JSON object and logs each mismatch under its JSON
 * pointer. The readers share one contract: true means the field was absent or well formed, false
 * means an error was logged, and the output is written just on success. ExpectObject belongs
 * before them, because a lookup in a value that is not an object finds nothing and would pass for
 * an absent field.
 */
#include "ui_framework/ov_config_document.h"

#include <algorithm>

#include "engine/assets/field_reader.h"
#include "engine/log.h"

namespace ov_detail {

std::string Kind(const nlohmann::json& rValue) { return std::string(eng::JsonKindName(rValue)); }


void ConfigReader::Fail(const std::string& rPointer, const std::string& rReason) const {
  eng::Log::Error(mFile + ": " + (rPointer.empty() ? "/" : rPointer) + ": " + rReason);
}

// Goes on after an unknown key, so one run reports all of them. Missing keys are not an error
// here, as fields are optional.
bool ConfigReader::ExpectObject(const nlohmann::json& rValue, const std::string& rPointer,
                                std::initializer_list<std::string_view> rKnown) {
  if (!rValue.is_object()) {
    Fail(rPointer, "expected an object, got " + Kind(rValue));
    return false;
  }
  bool good = true;
  for (const auto& [key, value] : rValue.items()) {
    if (std::find(rKnown.begin(), rKnown.end(), key) == rKnown.end()) {
      Fail(rPointer + "/" + eng::EscapePointerToken(key), "unknown field");
      good = false;
    }
  }
  return good;
}

bool ConfigReader::ReadString(const nlohmann::json& rObject, const std::string& rPointer, std::string_view rKey,
                              std::string& rOut) {
  const auto found = rObject.find(rKey);
  if (found == rObject.end()) return true;
  if (!found->is_string()) {
    Fail(rPointer + "/" + eng::EscapePointerToken(rKey), "expected a string, got " + Kind(*found));
    return false;
  }
  rOut = found->get<std::string>();
  return true;
}

bool ConfigReader::ReadBool(const nlohmann::json& rObject, const std::string& rPointer, std::string_view rKey, bool& rOut) {
  const auto found = rObject.find(rKey);
  if (found == rObject.end()) return true;
  if (!found->is_boolean()) {
    Fail(rPointer + "/" + eng::EscapePointerToken(rKey), "expected a boolean, got " + Kind(*found));
    return false;
  }
  rOut = found->get<bool>();
  return true;
}

bool ConfigReader::ReadStringList(const nlohmann::json& rObject, const std::string& rPointer, std::string_view rKey,
                                  std::vector<std::string>& rOut) {
  const auto found = rObject.find(rKey);
  if (found == rObject.end()) return true;
  const std::string pointer = rPointer + "/" + eng::EscapePointerToken(rKey);
  if (!found->is_array()) {
    Fail(pointer, "expected an array of strings, got " + Kind(*found));
    return false;
  }
  // Items are collected aside so that a bad one leaves rOut untouched: ["a", 3, "b"] logs an error
  // at index 1, still checks index 2, then returns false without assigning.
  std::vector<std::string> values;
  bool good = true;
  for (size_t i = 0; i < found->size(); ++i) {
    const nlohmann::json& item = (*found)[i];
    if (!item.is_string()) {
      Fail(pointer + "/" + std::to_string(i), "expected a string, got " + Kind(item));
      good = false;
      continue;
    }
    values.push_back(item.get<std::string>());
  }
  if (good) rOut = std::move(values);
  return good;
}

}  // namespace ov_detail
