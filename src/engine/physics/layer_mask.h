// Layer names: a scene object's Layer() is an int 0..31, and a raycast takes a bit mask of layers.
// The table of names is process-wide (main thread only) and starts with the game's layers:
//   0 "Default", 5 "UI", 8 "Cloth" (the cloth sheets), 9 "Paper" (the pattern papers).
// More can be named with SetLayerName. An object on a layer outside 0..31 is in no mask.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace eng {

class LayerMask {
 public:
  static constexpr int kLayerCount = 32;
  static constexpr uint32_t kAll = 0xFFFFFFFFu;

  // The layer of that name, or -1 when no layer has it.
  static int NameToLayer(std::string_view rName);
  // The name of a layer; empty when the layer is unnamed or out of range.
  static std::string LayerToName(int rLayer);
  // The mask of the named layers. An unknown name logs an error naming it and adds nothing.
  static uint32_t GetMask(std::initializer_list<std::string_view> rNames);
  // Names (or renames) a layer; false, with nothing changed, for a layer outside 0..31, an empty name,
  // or a name another layer already has.
  static bool SetLayerName(int rLayer, std::string_view rName);
  // Whether rLayer lies in rMask.
  static bool Contains(uint32_t rMask, int rLayer) {
    return rLayer >= 0 && rLayer < kLayerCount && (rMask & (1u << static_cast<unsigned>(rLayer))) != 0;
  }
};

}  // namespace eng
