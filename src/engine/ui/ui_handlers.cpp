/*
 * Stores click handlers in one process-wide table and finds them by a linear search on type name
 * and handler name. Registration by C++ type first asks the component registry for the name, then
 * adds the entry under it.
 */
#include "engine/ui/ui_handlers.h"

#include <algorithm>
#include <deque>

#include "engine/assets/component_registry.h"
#include "engine/log.h"

namespace eng {
namespace {

// A deque keeps entries in place as it grows, so handed-out pointers stay valid.
std::deque<UiNamedHandler>& Table() {
  // Built on first use, so a handler registered during static initialisation finds a ready table.
  static std::deque<UiNamedHandler> table;
  return table;
}

}  // namespace

void uidetail::AddHandler(UiNamedHandler rHandler) {
  auto& table = Table();
  auto it = std::find_if(table.begin(), table.end(), [&](const UiNamedHandler& rEntry) {
    return rEntry.type == rHandler.type && rEntry.name == rHandler.name;
  });
  // Overwritten in place: a pointer FindHandler gave out earlier stays valid and now leads to the
  // new method.
  if (it != table.end()) {
    *it = std::move(rHandler);
  } else {
    table.push_back(std::move(rHandler));
  }
}

std::string uidetail::RegisteredName(std::type_index rType, std::string_view rHandler) {
  if (const ComponentType* type = FindComponentType(rType)) return type->Name();
  Log::Error("click handler '" + std::string(rHandler) + "' belongs to a component type (" + rType.name() +
             ") that is not registered; register the type first");
  return {};
}

const UiNamedHandler* FindHandler(std::string_view rType, std::string_view rName) {
  for (const UiNamedHandler& entry : Table()) {
    if (entry.type == rType && entry.name == rName) return &entry;
  }
  return nullptr;
}

bool HasHandlerType(std::string_view rType) {
  const auto& table = Table();
  return std::any_of(table.begin(), table.end(), [rType](const UiNamedHandler& rEntry) { return rEntry.type == rType; });
}

}  // namespace eng
