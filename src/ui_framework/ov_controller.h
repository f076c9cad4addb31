// OV_Controller: turns a view table name ("BeginPanel") into a live view. It instantiates the table's
// template (from its configuration) as the last child of one UI parent, named after the table; pools
// every live view it made (weak handles, in order of addition); places shown views among the
// parent's children by sort order (later siblings draw on top); hides a closed view for reuse or
// destroys a single-use ("once") one; owns the UI event bus. The caller owns the controller and the
// configuration, the engine the view objects. Tables compare exactly; the empty string is the "null
// table" that OpenViewAndCloseOther and CloseTableViews ignore. Opens pass trailing OV_ViewData to
// OnOpenView; `OpenView(table, sortOrder, isSinge, ...)` sets a sort order, `OpenView(table, bool)` is
// the single-instance flag (a two-argument int is refused at compile time). Traces view_opened
// {table} and view_closed {table, destroyed}. Main thread; view hooks may call back in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/handle.h"
#include "engine/scene_object.h"
#include "ui_framework/ov_abstract_view.h"
#include "ui_framework/ov_event_manager.h"
#include "ui_framework/ov_module_connector.h"
#include "ui_framework/ov_view_info.h"

class OV_Controller {
 public:
  // rGameViewConfig may be nullptr (an error is logged; the controller then has no configuration).
  OV_Controller(OV_IViewConfig* rGameViewConfig, eng::SceneObject& rParent);
  ~OV_Controller();
  OV_Controller(const OV_Controller&) = delete;
  OV_Controller& operator=(const OV_Controller&) = delete;

  static std::unique_ptr<OV_Controller> InstantiateViewManager(OV_IViewConfig* rGameViewConfig, eng::SceneObject& rParent);
  // The newest live controller (the game has one), or nullptr: what a module falls back to when its
  // view was not made by a controller.
  static OV_Controller* Primary();

  // Runs from the constructor. Called again, it destroys every pooled view first, then starts over
  // with a new event bus and an empty pool.
  void Init(OV_IViewConfig* rGameViewConfig, eng::SceneObject& rParent);
  // Destroys every view, disposes the old configuration, initialises the new one, caches its cache
  // tables and opens its default table. nullptr: an error, nothing changes.
  void ResetConfig(OV_IViewConfig* rViewConfig);

  // --- opens; each returns the opened view, or nullptr ---
  template <OV_ViewDataArg... TData>
  OV_AbstractView* OpenView(std::string_view rTable, int32_t rSortingLayer, bool rIsSinge, TData&&... rValues) {
    return OpenViewWith(rTable, rSortingLayer, rIsSinge, {std::forward<TData>(rValues)...});
  }
  template <OV_ViewDataArg... TData>
  OV_AbstractView* OpenView(std::string_view rTable, bool rIsSinge, TData&&... rValues) {
    return OpenViewWith(rTable, 0, rIsSinge, {std::forward<TData>(rValues)...});
  }
  template <OV_ViewDataArg... TData>
  OV_AbstractView* OpenView(std::string_view rTable, TData&&... rValues) {
    return OpenViewWith(rTable, 0, true, {std::forward<TData>(rValues)...});
  }
  OV_AbstractView* OpenView(std::string_view rTable, int rSortingLayer) = delete;  // int vs bool: say both
  // The core open.
  OV_AbstractView* OpenViewWith(std::string_view rTable, int32_t rSortingLayer, bool rIsSinge, std::vector<OV_ViewData> rValues);

  // CloseAllView, then the core open with sort order 0; an empty table returns nullptr, closing nothing.
  template <OV_ViewDataArg... TData>
  OV_AbstractView* OpenViewAndCloseOther(std::string_view rTable, bool rIsSinge, TData&&... rValues) {
    return OpenViewAndCloseOtherWith(rTable, rIsSinge, {std::forward<TData>(rValues)...});
  }
  OV_AbstractView* OpenViewAndCloseOtherWith(std::string_view rTable, bool rIsSinge, std::vector<OV_ViewData> rValues);

  // --- creation and placement ---
  // One new view of the table, initialised but not opened and not pooled; nullptr (error logged) when
  // the configuration has no template for it.
  OV_AbstractView* CreateView(std::string_view rTable);
  void SetSortOrder(OV_AbstractView& rView, int32_t rSortingLayer);
  void CacheView(const std::vector<std::string>& rTables);
  void CacheView(std::string_view rTable);

  // --- lookups ---
  bool ContainsKeyView(std::string_view rTable) const;
  int getViewIndex(std::string_view rTable, bool rIsSinge = false, bool rObjectType = false) const;
  template <class T>
  T* GetView(std::string_view rTable) const {
    const int index = getViewIndex(rTable, true, false);
    return index < 0 ? nullptr : dynamic_cast<T*>(mViewPool[static_cast<size_t>(index)].view.Get());
  }
  template <class T>
  T* GetViewModule(std::string_view rTable) const {
    OV_ModuleConnector* connector = GetView<OV_ModuleConnector>(rTable);
    return connector == nullptr ? nullptr : connector->GetViewModule<T>();
  }

  // --- closes and destruction ---
  void CloseView(std::string_view rTable);
  void CloseTableViews(std::string_view rTable);
  void CloseAllView();
  void DestroyView(std::string_view rTable);
  void ClearAll();
  void DestroyViewAtHash(uint64_t rHash);

  // Lets the configuration release its resources; the pool and the views stay.
  void Dispose();

  OV_IViewConfig* Config() const { return mConfig; }
  eng::SceneObject* UIparent() const { return mUIparent.Get(); }
  OV_UIEventManager& EventManager() { return *mEventManager; }
  // The live pooled views, in pool order.
  std::vector<OV_AbstractView*> ViewPool() const;
  int PoolSize() const { return static_cast<int>(mViewPool.size()); }

  // The token views hold to tell whether this controller still exists.
  std::weak_ptr<const void> LifeToken() const { return mLife; }

 private:
  friend class OV_AbstractView;

  struct PoolEntry {
    eng::Ref<OV_AbstractView> view;
    std::string table;  // kept for the configuration's count when the view dies unseen
  };

  void PrepareOpen(OV_AbstractView& rView, int32_t rSortingLayer, const std::vector<OV_ViewData>& rValues);
  // A pooled or opening view whose object the engine destroyed without the controller asking.
  void OnViewDestroyedElsewhere(OV_AbstractView& rView);
  // Drops entries whose view was freed without its destroyed hook (never activated).
  void SweepDeadEntries();
  bool IsPooled(const OV_AbstractView& rView) const;

  OV_IViewConfig* mConfig = nullptr;
  eng::Ref<eng::SceneObject> mUIparent;
  std::unique_ptr<OV_UIEventManager> mEventManager;
  std::vector<PoolEntry> mViewPool;
  // Views inside their first OnOpenView, not pooled yet; a close during it must still find them.
  std::vector<PoolEntry> mOpening;
  std::shared_ptr<const int> mLife = std::make_shared<const int>(0);
};
