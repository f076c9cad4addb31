// Declarative binding: each module class declares a binding table, a static list of entries made
// from member pointers and kept in declaration order, so no run-time reflection is needed.
// Fields bind to the node at a path below the view root (single values or lists), handlers to the
// click listeners of buttons at paths, or to an event code of the controller's bus. Any field type
// and any member function are accepted when the table is built; an unsupported kind, a list binding
// on a field that is not a list, a button handler with parameters and an event handler without
// exactly one EventArg parameter are reported when the view is created, with the framework's lines.
// OV_MEMBER(Class, member) expands to `&Class::member, "member"`; the name is what errors report.
// A derived module puts its base's shared entries first: `OV_BindingTable{Base::SharedBindings(),
// {...}}`; entries a base keeps to itself stay out. Tables are immutable once built.
//
//   const OV_BindingTable& GetBindingTable() const override {
//     static const OV_BindingTable table{
//         Bind(OV_MEMBER(ViewBeginPanel, mStartBtn), "Panel/StartBtn"),          // one node's value
//         BindList(OV_MEMBER(ViewBeginPanel, mDays), "Days", "Day{n}", 1),       // a list of nodes
//         BindButton(OV_MEMBER(ViewBeginPanel, OnClickStartBtn), {"Panel/StartBtn"}),
//         BindEvent(OV_MEMBER(ViewBeginPanel, OnMoneyChanged), kMoneyChanged)};
//     return table;
//   }
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "ui_framework/ov_kinds.h"
#include "ui_framework/ov_view_data.h"

namespace eng {
class SceneObject;
class UiButton;
}  // namespace eng
class OV_AbstractModule;

#define OV_MEMBER(Class, member) &Class::member, #member

// Binds a field to the node at Path below the view root (empty: the root itself); a list binding
// collects elements below it by ItemPath ("{n}" numbers from StartIndex; "*" the child at each
// position).
struct BindUIPath {
  std::string Path;
  std::string ItemPath = "*";
  int32_t StartIndex = 0;
  bool IsArray = false;

  // ItemPath with every "{n}" replaced by rIndex + StartIndex; none for a single binding.
  std::optional<std::string> GetElementPath(int32_t rIndex) const;
};

// Binds a handler to the click listeners of the buttons at the paths below the view root.
struct BindUIButton {
  std::vector<std::string> _eventPaths;

  // Adds rAction to every button that the paths name below rObj; errors name what is missing.
  void AddListener(eng::SceneObject& rObj, const std::function<void()>& rAction) const;
  // The button at rPath below rObj (empty: rObj itself), or nullptr after an error line.
  eng::UiButton* GetButtonComponent(eng::SceneObject& rObj, std::string_view rPath) const;
};

// Binds a handler to an event code of the controller's event bus.
struct BindUIEvent {
  int32_t EventCode = 0;
};

// A field entry: the declaration, the field's shape and kind, and how to assign it on a module.
struct OV_FieldEntry {
  BindUIPath declaration;
  std::string fieldName;
  bool fieldIsList = false;
  OV_KindInfo kind;  // the field's kind, or for a list field its element kind
  std::function<bool(OV_AbstractModule&, void*)> assignOne;                       // false: wrong module
  std::function<bool(OV_AbstractModule&, const std::vector<void*>&)> assignList;  // list fields only
};

// A handler entry: the declaration, the handler's name and parameter list, and how to call it.
struct OV_HandlerEntry {
  std::variant<BindUIButton, BindUIEvent> declaration;
  std::string handlerName;
  int parameterCount = 0;
  bool takesEventArg = false;  // exactly one parameter, of kind EventArg
  std::function<void(OV_AbstractModule&)> callNoArgs;             // set when parameterCount == 0
  std::function<void(OV_AbstractModule&, EventArg&)> callEvent;  // set when takesEventArg
};

using OV_BindingEntry = std::variant<OV_FieldEntry, OV_HandlerEntry>;

class OV_BindingTable {
 public:
  OV_BindingTable() = default;
  OV_BindingTable(std::initializer_list<OV_BindingEntry> rEntries) : mEntries(rEntries) {}
  // A base's entries first, then these.
  OV_BindingTable(const OV_BindingTable& rBase, std::initializer_list<OV_BindingEntry> rEntries)
      : mEntries(rBase.mEntries) {
    mEntries.insert(mEntries.end(), rEntries.begin(), rEntries.end());
  }

  const std::vector<OV_BindingEntry>& Entries() const { return mEntries; }

 private:
  std::vector<OV_BindingEntry> mEntries;
};

namespace ov_detail {

template <class TMethod>
struct MethodTraits {
  static constexpr bool kIsMethod = false;
};
#define OV_METHOD_TRAITS(QUALIFIERS)                                \
  template <class TClass, class TResult, class... TArgs>            \
  struct MethodTraits<TResult (TClass::*)(TArgs...) QUALIFIERS> {   \
    static constexpr bool kIsMethod = true;                         \
    using Class = TClass;                                           \
    using Arguments = std::tuple<TArgs...>;                         \
    static constexpr int kArity = static_cast<int>(sizeof...(TArgs)); \
  };
OV_METHOD_TRAITS()
OV_METHOD_TRAITS(const)
OV_METHOD_TRAITS(noexcept)
OV_METHOD_TRAITS(const noexcept)
#undef OV_METHOD_TRAITS

template <class TModule>
TModule* AsModule(OV_AbstractModule& rModule);

template <class TMethod>
OV_HandlerEntry MakeHandlerEntry(TMethod rMethod, std::string_view rName) {
  using Traits = MethodTraits<TMethod>;
  static_assert(Traits::kIsMethod, "a handler binding takes a pointer to a member function of the module");
  using Module = typename Traits::Class;
  OV_HandlerEntry entry;
  entry.handlerName = std::string(rName);
  entry.parameterCount = Traits::kArity;
  if constexpr (Traits::kArity == 0) {
    entry.callNoArgs = [rMethod](OV_AbstractModule& rModule) {
      if (Module* module = AsModule<Module>(rModule)) (module->*rMethod)();
    };
  } else if constexpr (Traits::kArity == 1) {
    using Parameter = std::tuple_element_t<0, typename Traits::Arguments>;
    if constexpr (std::is_same_v<std::remove_cvref_t<Parameter>, EventArg>) {
      entry.takesEventArg = true;
      entry.callEvent = [rMethod](OV_AbstractModule& rModule, EventArg& rArg) {
        Module* module = AsModule<Module>(rModule);
        if (module == nullptr) return;
        if constexpr (std::is_invocable_v<TMethod, Module&, EventArg&>) {
          (module->*rMethod)(rArg);
        } else {
          (module->*rMethod)(EventArg(rArg));  // an EventArg&& parameter gets its own copy
        }
      };
    }
  }
  return entry;
}

}  // namespace ov_detail
