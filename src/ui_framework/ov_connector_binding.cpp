// The connector's binding steps: fields by path, event handlers on the controller's bus, button
// handlers on click listeners. Every problem is one error line (two for an unsupported kind) and
// leaves that field or handler unbound; the other bindings go on.
#include <string>

#include "engine/log.h"
#include "ui_framework/ov_controller.h"
#include "ui_framework/ov_module_connector.h"

namespace {

constexpr const char* kMissingComponent = "[Orvane] 指定路径的对象未包含组件: ";

}  // namespace

// Null means either an unsupported kind, logged here, or an object without the component, which
// the caller has to report.
void* OV_ModuleConnector::_getComponent(eng::SceneObject& rTargetObj, const OV_KindInfo& rComponentType) {
  if (rComponentType.fetch == nullptr) {
    eng::Log::Error("[Orvane] 无法获取该类型的值，仅支持场景对象、变换、组件类型和接口类型: " + rComponentType.ShortName(),
                    &rTargetObj);
    return nullptr;
  }
  return rComponentType.fetch(rTargetObj);
}

// Fills the module's bound fields from the objects below the connector's owner. The fetched
// pointer travels as void*, and the entry's own assign function puts it into the field, so kind
// and assign function must agree on the type.
void OV_ModuleConnector::_initUIPath(OV_AbstractModule& rUiModule) {
  eng::SceneObject& root = Owner();
  for (const OV_BindingEntry& variant : rUiModule.GetBindingTable().Entries()) {
    const OV_FieldEntry* entry = std::get_if<OV_FieldEntry>(&variant);
    if (entry == nullptr) continue;
    const BindUIPath& declaration = entry->declaration;
    // An empty path binds to the connector's own object.
    eng::SceneObject* target = declaration.Path.empty() ? &root : root.Find(declaration.Path);
    if (target == nullptr) {
      eng::Log::Error("[Orvane] 无效的UI地址: " + declaration.Path, &root);
      continue;
    }
    if (!declaration.IsArray) {
      void* value = _getComponent(*target, entry->kind);
      if (value != nullptr) {
        entry->assignOne(rUiModule, value);
      } else {
        eng::Log::Error(kMissingComponent + entry->kind.FullName() + " 字段名称：" + entry->fieldName, target);
      }
      continue;
    }
    if (!entry->fieldIsList) {
      eng::Log::Error("[Orvane] 字段不满足ListUI控件绑定规范，请使用List<T>或者其派生类: " + entry->fieldName, &root);
      continue;
    }
    std::vector<void*> items;
    // The child count is the upper limit for both forms of element path. An index without a path
    // of its own falls back to "*", which takes the child at that index.
    for (int32_t index = 0; index < target->ChildCount(); ++index) {
      const std::string elementPath = declaration.GetElementPath(index).value_or("*");
      eng::SceneObject* element = elementPath == "*" ? target->Child(index) : target->Find(elementPath);
      // Explicit element paths stop at the first gap: with five children and objects found for
      // indices 0 to 2, index 3 misses and the list keeps three items.
      if (element == nullptr) break;
      void* value = _getComponent(*element, entry->kind);
      if (value != nullptr) {
        items.push_back(value);
        continue;
      }
      // With "*", a child lacking the component is skipped, so list positions can differ from
      // child positions: if the second of three children lacks it, the list holds the first and
      // third. An explicit path promises the component, so there a miss is an error that ends the
      // list.
      if (elementPath == "*") continue;
      eng::Log::Error(kMissingComponent + entry->kind.FullName(), element);
      break;
    }
    // Runs for an empty or shortened list too; the items found before a stop are still assigned.
    entry->assignList(rUiModule, items);
  }
}

void OV_ModuleConnector::_initUIEvent(OV_AbstractModule& rUiModule, const std::vector<OV_BindingEntry>& rMethods) {
  for (const OV_BindingEntry& variant : rMethods) {
    const OV_HandlerEntry* entry = std::get_if<OV_HandlerEntry>(&variant);
    if (entry == nullptr) continue;
    const BindUIEvent* declaration = std::get_if<BindUIEvent>(&entry->declaration);
    if (declaration == nullptr) continue;
    if (!entry->takesEventArg) {
      eng::Log::Error("[Orvane] 指定方法不符合规定，方法必须声明传参（EventArg） : " + entry->handlerName, &Owner());
      continue;
    }
    OV_Controller* controller = ViewManager();
    if (controller == nullptr) {
      eng::Log::Error("[Orvane] view '" + VIEWTABLE + "' has no controller; event handler " + entry->handlerName +
                          " not bound",
                      &Owner());
      continue;
    }
    // The handler can outlive the module, so it captures a handle instead of the reference and
    // does nothing once the module is gone.
    const eng::Ref<OV_AbstractModule> module = &rUiModule;
    const auto call = entry->callEvent;
    const OV_EventHandler handler([module, call](EventArg& rArg) {
      if (OV_AbstractModule* live = module.Get()) call(*live, rArg);
    });
    controller->EventManager().BindEvent(declaration->EventCode, handler);
    // The very same handler object is handed on, because the bus compares handlers by identity: a
    // second one built from the same call would not match in UnBindEvent.
    addEvent(declaration->EventCode, handler);
  }
}

// Click handlers attach through the declaration to the owner's objects and do not use the
// controller, so unlike event handlers they bind even when the view has none.
void OV_ModuleConnector::_initUIButton(OV_AbstractModule& rUiModule, const std::vector<OV_BindingEntry>& rMethods) {
  for (const OV_BindingEntry& variant : rMethods) {
    const OV_HandlerEntry* entry = std::get_if<OV_HandlerEntry>(&variant);
    if (entry == nullptr) continue;
    const BindUIButton* declaration = std::get_if<BindUIButton>(&entry->declaration);
    if (declaration == nullptr) continue;
    if (entry->parameterCount != 0) {
      eng::Log::Error("[Orvane] 指定方法不符合规定，点击事件方法不能携带任何参数 : " + entry->handlerName, &Owner());
      continue;
    }
    const eng::Ref<OV_AbstractModule> module = &rUiModule;
    const auto call = entry->callNoArgs;
    declaration->AddListener(Owner(), [module, call] {
      if (OV_AbstractModule* live = module.Get()) call(*live);
    });
  }
}
