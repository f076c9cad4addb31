/*
 * Runs the five role casts once per concrete component type, then answers later components of that
 * type from the stored bit mask.
 */
#include "engine/ui/ui_kinds.h"

#include <typeinfo>
#include <vector>

#include "engine/ui/ui_button.h"
#include "engine/ui/ui_graphic.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_scroll_view.h"

namespace eng {
namespace {

struct KindEntry {
  const std::type_info* type;
  uint8_t kinds;
};

}  // namespace

uint8_t UiKindsOf(const Component& rComponent) {
  // A game has a few dozen component types; a linear scan over type_info addresses beats hashing.
  static std::vector<KindEntry> cache;
  const std::type_info* type = &typeid(rComponent);
  for (const KindEntry& entry : cache) {
    if (entry.type == type) return entry.kinds;
  }
  // The roles combine as bits: a type that is both a rect and a graphic gets 1 | 2 = 3.
  uint8_t kinds = 0;
  if (dynamic_cast<const UiRect*>(&rComponent) != nullptr) kinds |= kUiKindRect;
  if (dynamic_cast<const UiGraphic*>(&rComponent) != nullptr) kinds |= kUiKindGraphic;
  if (dynamic_cast<const UiScrollView*>(&rComponent) != nullptr) kinds |= kUiKindScroll;
  if (dynamic_cast<const UiLayoutGroup*>(&rComponent) != nullptr) kinds |= kUiKindLayout;
  if (dynamic_cast<const UiButton*>(&rComponent) != nullptr) kinds |= kUiKindButton;
  // A type with no role is stored too, with mask 0, so its components skip the casts next time.
  cache.push_back({type, kinds});
  return kinds;
}

}  // namespace eng
