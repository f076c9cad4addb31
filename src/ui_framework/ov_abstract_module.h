// OV_AbstractModule: the base of every module of a view: a component on the view's root object
// beside its OV_ModuleConnector, which runs the modules by prioritylevel (smaller first), resolves
// their binding tables (ov_bindings.h) and fans the lifecycle out: OnInitView (after the module's own
// bindings are in place), OnOpenView with the open's values by name, OnCloseView, OnDestroyView.
// prioritylevel and IsActiveUIBinder (defaults 1 and true) are plain fields a template may set; with
// IsActiveUIBinder false the module's field bindings are skipped (handlers still bind).
// Add modules with OV_AddModule<T>(object) (ov_module_connector.h), which adds the connector when the
// object has no view; a module that comes to life without a connector logs an error naming it (a
// module overriding OnCreated calls this base version first). Main thread only.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/scene_object.h"
#include "ui_framework/ov_bindings.h"
#include "ui_framework/ov_view_data.h"

class OV_Controller;
class OV_ModuleConnector;

// The values of one open, by OV_ViewData::code (a later bag with the same code replaces an earlier one).
using OV_ViewValues = std::map<std::string, OV_ViewData, std::less<>>;

class OV_AbstractModule : public eng::Component {
 public:
  int32_t prioritylevel = 1;
  bool IsActiveUIBinder = true;

  OV_ModuleConnector* ViewConnector() const;
  // The controller of this module's view, or the primary controller when the view has none; nullptr
  // when there is no controller at all.
  OV_Controller* ViewController() const;

  // The binding table of the module's class (empty by default).
  virtual const OV_BindingTable& GetBindingTable() const;

 protected:
  friend class OV_ModuleConnector;

  virtual void OnOpenView(const OV_ViewValues& /*rParameters*/) {}
  virtual void OnCloseView() {}
  virtual void OnInitView() {}
  virtual void OnDestroyView() {}

  void OnCreated() override;

  // --- binding table entries; use with OV_MEMBER(Class, member) ---
  template <class TModule, class TField>
  static OV_BindingEntry Bind(TField TModule::*rField, std::string_view rName, std::string rPath) {
    return MakeFieldEntry(rField, rName, BindUIPath{std::move(rPath), "*", 0, false});
  }
  template <class TModule, class TField>
  static OV_BindingEntry BindList(TField TModule::*rField, std::string_view rName, std::string rPath,
                                  std::string rItemPath = "*", int32_t rStartIndex = 0) {
    return MakeFieldEntry(rField, rName, BindUIPath{std::move(rPath), std::move(rItemPath), rStartIndex, true});
  }
  template <class TMethod>
  static OV_BindingEntry BindButton(TMethod rMethod, std::string_view rName, std::vector<std::string> rPaths) {
    OV_HandlerEntry entry = ov_detail::MakeHandlerEntry(rMethod, rName);
    entry.declaration = BindUIButton{std::move(rPaths)};
    return entry;
  }
  template <class TMethod>
  static OV_BindingEntry BindEvent(TMethod rMethod, std::string_view rName, int32_t rEventCode) {
    OV_HandlerEntry entry = ov_detail::MakeHandlerEntry(rMethod, rName);
    entry.declaration = BindUIEvent{rEventCode};
    return entry;
  }

 private:
  template <class TModule, class TField>
  static OV_FieldEntry MakeFieldEntry(TField TModule::*rField, std::string_view rName, BindUIPath rDeclaration);

  eng::Ref<OV_ModuleConnector> mViewConnector;
};

namespace ov_detail {

template <class TModule>
TModule* AsModule(OV_AbstractModule& rModule) {
  static_assert(std::is_base_of_v<OV_AbstractModule, TModule>, "bindings name members of a module class");
  return dynamic_cast<TModule*>(&rModule);
}

}  // namespace ov_detail

template <class TModule, class TField>
OV_FieldEntry OV_AbstractModule::MakeFieldEntry(TField TModule::*rField, std::string_view rName, BindUIPath rDeclaration) {
  static_assert(!std::is_function_v<TField>, "Bind and BindList take fields; use BindButton or BindEvent for methods");
  OV_FieldEntry entry;
  entry.declaration = std::move(rDeclaration);
  entry.fieldName = std::string(rName);
  using List = ov_detail::ListKind<TField>;
  entry.fieldIsList = List::kIsList;
  if constexpr (List::kIsList) {
    using Element = ov_detail::FieldKind<typename List::Element>;
    entry.kind = Element::Info();
    entry.assignList = [rField](OV_AbstractModule& rModule, const std::vector<void*>& rValues) {
      TModule* module = ov_detail::AsModule<TModule>(rModule);
      if (module == nullptr) return false;
      TField list;
      if constexpr (Element::kCategory != EBindKind::Unsupported) {
        for (void* value : rValues) list.push_back(Element::FromFetched(value));
      }
      module->*rField = std::move(list);
      return true;
    };
  } else {
    entry.kind = ov_detail::FieldKind<TField>::Info();
  }
  entry.assignOne = [rField](OV_AbstractModule& rModule, void* rValue) {
    TModule* module = ov_detail::AsModule<TModule>(rModule);
    if (module == nullptr) return false;
    if constexpr (ov_detail::FieldKind<TField>::kCategory != EBindKind::Unsupported) {
      module->*rField = ov_detail::FieldKind<TField>::FromFetched(rValue);
    }
    return true;
  };
  return entry;
}
