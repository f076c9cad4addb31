// Shared by the UI field tables (ui_fields*.cpp): a checked field and a reader of JSON object blocks.
// Internal to the UI module.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "engine/assets/component_registry.h"

namespace eng::uifields {

using Problem = std::optional<std::string>;

// A field read through its codec, checked, then set; copied through the getter and the setter.
template <class T, class V, class Codec = FieldCodec<V>, class Get, class Check, class Set>
void Checked(ComponentTypeBuilder<T>& rBuilder, std::string rName, Get rGet, Check rCheck, Set rSet, Codec = Codec{}) {
  rBuilder.Custom(
      std::move(rName),
      [rCheck, rSet](T& rWidget, const Json& rValue, FieldReader& rReader) {
        V value{};
        if (!Codec::Read(rValue, value, rReader)) return false;
        if (Problem problem = rCheck(rWidget, value)) return rReader.Fail(*problem);
        rSet(rWidget, value);
        return true;
      },
      [rGet, rSet](const T& rFrom, T& rTo, const CloneMap& rMap) {
        V value{};
        Codec::Copy(rGet(rFrom), value, rMap);
        rSet(rTo, value);
      });
}

// Reads the keys of a JSON object block with rRead(key, value); an unknown key fails.
template <class TRead>
bool ReadBlock(const Json& rValue, const char* rWhat, std::initializer_list<std::string_view> rKeys, FieldReader& rReader, TRead rRead) {
  if (!rValue.is_object()) return rReader.Fail("expected an object (" + std::string(rWhat) + "), got " + std::string(JsonKindName(rValue)));
  for (const auto& [key, value] : rValue.items()) {
    auto scope = rReader.Enter(key);
    if (std::find(rKeys.begin(), rKeys.end(), key) == rKeys.end()) {
      std::string known;
      for (std::string_view name : rKeys) known.append(known.empty() ? "" : ", ").append(name);
      return rReader.Fail("unknown key '" + key + "' of " + rWhat + " (" + known + ")");
    }
    if (!rRead(key, value)) return false;
  }
  return true;
}

void RegisterRectAndImage();
void RegisterControls();
void RegisterLayout();

}  // namespace eng::uifields
