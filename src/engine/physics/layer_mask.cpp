/*
 * Keeps one table of layer names for the process and turns names into layer numbers and bit masks.
 * Lookups scan the table in index order, and an empty entry means the layer is unnamed.
 */
#include "engine/physics/layer_mask.h"

#include <array>

#include "engine/log.h"

namespace eng {
namespace {

std::array<std::string, LayerMask::kLayerCount>& Names() {
  static std::array<std::string, LayerMask::kLayerCount> names = [] {
    std::array<std::string, LayerMask::kLayerCount> initial;
    initial[0] = "Default";
    initial[5] = "UI";
    initial[8] = "Cloth";
    initial[9] = "Paper";
    return initial;
  }();
  return names;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view rName) {
  // Without this an empty name would match the first unnamed slot, layer 1 in the initial table.
  if (rName.empty()) return -1;
  const auto& names = Names();
  for (int layer = 0; layer < kLayerCount; ++layer) {
    if (names[static_cast<size_t>(layer)] == rName) return layer;
  }
  return -1;
}

std::string LayerMask::LayerToName(int rLayer) {
  if (rLayer < 0 || rLayer >= kLayerCount) return {};
  return Names()[static_cast<size_t>(rLayer)];
}

uint32_t LayerMask::GetMask(std::initializer_list<std::string_view> rNames) {
  uint32_t mask = 0;
  for (std::string_view name : rNames) {
    const int layer = NameToLayer(name);
    if (layer < 0) {
      Log::Error("layer mask: no layer is named '" + std::string(name) + "'");
      continue;
    }
    // With the initial names, "Cloth" and "Paper" set bits 8 and 9, giving 0x300; a repeated name
    // changes nothing.
    mask |= 1u << static_cast<unsigned>(layer);
  }
  return mask;
}

bool LayerMask::SetLayerName(int rLayer, std::string_view rName) {
  if (rLayer < 0 || rLayer >= kLayerCount || rName.empty()) return false;
  const int existing = NameToLayer(rName);
  // Giving a layer the name it already has passes and succeeds.
  if (existing >= 0 && existing != rLayer) return false;
  Names()[static_cast<size_t>(rLayer)] = std::string(rName);
  return true;
}

}  // namespace eng
