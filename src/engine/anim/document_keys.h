// Internal to the animation readers (clips, controllers): the keys of one JSON object, taken in the order the
// reader wants (a curve's property before its keys), with unknown keys refused.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/assets/field_reader.h"

namespace eng::dockeys {

// What one animation document may hold. The clients' clips have a handful of curves of a dozen keys;
// these bounds are far above that and keep the readers' pairwise checks (no curve keys a property
// twice, no parameter or state named twice) and the animator's per-frame walk over states and
// transitions small whatever a document asks for.
// A key a frame at 60 frames a second for nearly three minutes.
constexpr size_t kMaxCurveKeys = 10'000;
// A curve for each of position, rotation and scale of a few hundred nodes.
constexpr size_t kMaxClipCurves = 1'024;
// Parameters of a controller, its layers, and the states and transitions of one layer.
constexpr size_t kMaxControllerEntries = 256;

// "a list of N <what>, more than <where> may hold (M)" when rCount passes rMax.
inline bool WithinCap(size_t rCount, size_t rMax, std::string_view rWhat, std::string_view rWhere, FieldReader& rReader) {
  if (rCount <= rMax) return true;
  return rReader.Fail(std::to_string(rCount) + " " + std::string(rWhat) + ", more than " + std::string(rWhere) +
                      " may hold (" + std::to_string(rMax) + ")");
}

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
