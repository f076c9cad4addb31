// Which UI roles a component plays (rect, graphic, scroll view, layout group, button), answered from a small
// cache keyed by the component's dynamic type. The per-frame walks (canvas refresh, hit test) ask this
// for every component they pass; a dynamic_cast per component and role costs several times more.
// Main thread only. Internal to the UI module.
#pragma once

#include <cstdint>

namespace eng {

class Component;

enum EUiKind : uint8_t {
  kUiKindRect = 1,
  kUiKindGraphic = 2,
  kUiKindScroll = 4,
  kUiKindLayout = 8,
  kUiKindButton = 16,
};

uint8_t UiKindsOf(const Component& rComponent);

}  // namespace eng
