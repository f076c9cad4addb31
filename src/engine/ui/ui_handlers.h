// Named handlers: the methods of a component type that a template may bind a button click to, by
// name ("OnClickStartBtn" of "ViewBeginPanel"). Each component type registers its handlers once at
// start-up (no run-time reflection), after registering the type itself with the component registry:
//   RegisterHandler("OnClickStartBtn", &ViewBeginPanel::OnClickStartBtn);
// (or with an explicit type name, for types that documents never create:
//   RegisterHandler<ViewBeginPanel>("ViewBeginPanel", "OnClickStartBtn", &ViewBeginPanel::OnClickStartBtn)).
// The table is process-wide and main-thread only; entries are never removed, so a pointer to one
// stays valid for the whole run.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <typeindex>

#include "engine/component.h"

namespace eng {

struct UiNamedHandler {
  std::string type;
  std::string name;
  bool (*isType)(const Component&) = nullptr;  // does this component belong to the type
  std::function<void(Component&)> call;          // only with a component for which isType holds
};

namespace uidetail {
void AddHandler(UiNamedHandler rHandler);
// The component registry's name of a type, or empty after logging that it is not registered.
std::string RegisteredName(std::type_index rType, std::string_view rHandler);
}  // namespace uidetail

// A second registration of the same type and name replaces the method.
template <class T>
void RegisterHandler(std::string_view rType, std::string_view rName, void (T::*rMethod)()) {
  uidetail::AddHandler({std::string(rType), std::string(rName),
                        [](const Component& rComponent) { return dynamic_cast<const T*>(&rComponent) != nullptr; },
                        [rMethod](Component& rComponent) { (dynamic_cast<T&>(rComponent).*rMethod)(); }});
}

// The type's name comes from the component registry; false (error logged) when T is not registered.
template <class T>
bool RegisterHandler(std::string_view rName, void (T::*rMethod)()) {
  const std::string type = uidetail::RegisteredName(std::type_index(typeid(T)), rName);
  if (type.empty()) return false;
  RegisterHandler<T>(type, rName, rMethod);
  return true;
}

// The handler, or nullptr when the type has no handler of that name.
const UiNamedHandler* FindHandler(std::string_view rType, std::string_view rName);
// Whether the type registered any handler.
bool HasHandlerType(std::string_view rType);

}  // namespace eng
