// OV_ModuleConnector: the view class of every panel, on the view's root object beside its modules.
// At creation it collects the modules in the order the object holds them, sorts them by
// prioritylevel (stable: equal levels keep that order) and, module by module, binds fields, event
// handlers and button handlers, then calls the module's OnInitView. It fans open, close and
// destruction out in that order; a module may hold an open or close (Await) and resume it through
// the returned continuation (safe to keep: after the view is gone it does nothing). A held close
// keeps the view shown (isOpen false) until the last module closed. Destruction unbinds the
// modules' event handlers. State: AwaitType (fan-out started last), AwaitCount (next module of a
// held fan-out, 0 when idle), IsAwait (a hold is pending). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/handle.h"
#include "engine/scene_object.h"
#include "ui_framework/ov_abstract_module.h"
#include "ui_framework/ov_abstract_view.h"
#include "ui_framework/ov_event_manager.h"

enum class RunType { OnInit = 0, OnOpen = 1, OnClose = 2 };

class OV_ModuleConnector : public OV_AbstractView {
 public:
  ~OV_ModuleConnector() override;

  // Runs (or resumes) the open fan-out.
  void OnOpenModel();
  // Holds the fan-out in progress after the calling module; the continuation calls Continue().
  std::function<void()> Await();
  // Resumes a held fan-out; does nothing when nothing is held.
  void Continue();

  // The first module, in module order, whose class is exactly T (a class derived from T does not match).
  template <class T>
  T* GetViewModule() const {
    if (!mModules) return nullptr;
    for (const eng::Ref<OV_AbstractModule>& ref : *mModules) {
      OV_AbstractModule* module = ref.Get();
      if (module != nullptr && typeid(*module) == typeid(T)) return static_cast<T*>(module);
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetViewModuleList() const {
    std::vector<T*> result;
    if (!mModules) return result;
    for (const eng::Ref<OV_AbstractModule>& ref : *mModules) {
      OV_AbstractModule* module = ref.Get();
      if (module != nullptr && typeid(*module) == typeid(T)) result.push_back(static_cast<T*>(module));
    }
    return result;
  }

  // --- binding steps, run by OnInitView for each module ---
  void _initUIPath(OV_AbstractModule& rUiModule);
  // The value of a kind on a node (its object, its transform, or its first component of the kind),
  // or nullptr; an unsupported kind logs an error.
  void* _getComponent(eng::SceneObject& rTargetObj, const OV_KindInfo& rComponentType);
  void _initUIEvent(OV_AbstractModule& rUiModule, const std::vector<OV_BindingEntry>& rMethods);
  void _initUIButton(OV_AbstractModule& rUiModule, const std::vector<OV_BindingEntry>& rMethods);
  void addEvent(int32_t rCode, const OV_EventHandler& rAction);
  void removeEvent();

  // --- state, read-only ---
  RunType AwaitType() const { return mAwaitType; }
  int32_t AwaitCount() const { return mAwaitCount; }
  bool IsAwait() const { return mIsAwait; }
  const OV_ViewValues& Values() const { return mValues; }
  // The modules in fan-out order; empty before the first initialisation.
  std::vector<OV_AbstractModule*> Modules() const;
  const std::map<int32_t, std::vector<OV_EventHandler>>& EventDict() const { return mEventDict; }

 protected:
  void OnInitView() override;
  void OnOpenView(const std::vector<OV_ViewData>& rValues) override;
  void OnCloseView() override;
  void OnDestroyView() override;
  bool _closeHook() override { return false; }

 private:
  void RunCloseFanOut();

  std::optional<std::vector<eng::Ref<OV_AbstractModule>>> mModules;  // none until the first initialisation
  std::map<int32_t, std::vector<OV_EventHandler>> mEventDict;
  bool mEventsRemoved = false;
  RunType mAwaitType = RunType::OnInit;
  int32_t mAwaitCount = 0;
  bool mIsAwait = false;
  OV_ViewValues mValues;
};

// Adds a module of type T to rObject, adding an OV_ModuleConnector first when the object has no view.
template <class T, class... TArgs>
T& OV_AddModule(eng::SceneObject& rObject, TArgs&&... rArgs) {
  static_assert(std::is_base_of_v<OV_AbstractModule, T>, "OV_AddModule adds modules");
  if (rObject.GetComponent<OV_AbstractView>() == nullptr) rObject.AddComponent<OV_ModuleConnector>();
  return rObject.AddComponent<T>(std::forward<TArgs>(rArgs)...);
}
