// Internal to the animation readers (clips, controllers): the keys of one JSON object, taken in the order the
// reader wants (a curve's property before its keys), with unknown keys refused.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/assets/field_reader.h"

namespace eng::dockeys {

// rKeys[i] -> the value of that key in rValue, or nullptr. Fails on a value that is not an object and
// on a key not in rKeys, naming rWhat ("an animation clip").
template <size_t N>
bool Take(const Json& rValue, const std::array<std::string_view, N>& rKeys, std::string_view rWhat, FieldReader& rReader,
          std::array<const Json*, N>& rOut) {
  rOut.fill(nullptr);
  if (!rValue.is_object()) {
    return rReader.Fail("expected " + std::string(rWhat) + " (an object), got " + std::string(JsonKindName(rValue)));
  }
  for (const auto& [key, value] : rValue.items()) {
    size_t index = N;
    for (size_t i = 0; i < N; ++i) {
      if (rKeys[i] == key) index = i;
    }
    if (index == N) {
      auto scope = rReader.Enter(key);
      return rReader.Fail("unknown field " + Quoted(key) + " of " + std::string(rWhat));
    }
    rOut[index] = &value;
  }
  return true;
}

}  // namespace eng::dockeys
