// The controller's set-up, opens, creation, placement and lookups; closes and destruction live in
// ov_controller_close.cpp.
#include "ui_framework/ov_controller.h"

#include <algorithm>
#include <vector>

#include "engine/log.h"
#include "engine/trace.h"
#include "engine/world.h"
#include "ui_framework/ov_templates.h"

namespace {

// A view whose object someone else has destroyed this frame is as good as gone: it leaves the pool
// at the end of the frame, so it is neither found nor reused.
bool IsLiveView(const OV_AbstractView* rView) { return rView != nullptr && !rView->Owner().IsDestroying(); }

}  // namespace

namespace {
std::vector<OV_Controller*> gLiveControllers;  // creation order; main thread only
}  // namespace

// Registered before Init, because Init may open the default view, and hooks running then can
// already ask for Primary().
OV_Controller::OV_Controller(OV_IViewConfig* rGameViewConfig, eng::SceneObject& rParent) {
  gLiveControllers.push_back(this);
  Init(rGameViewConfig, rParent);
}

// Erases by value, so controllers may die in any order and Primary() falls back to the newest one
// left. Pooled views are not destroyed here; the expiry of LifeToken() tells them that the
// controller is gone.
OV_Controller::~OV_Controller() { std::erase(gLiveControllers, this); }

OV_Controller* OV_Controller::Primary() { return gLiveControllers.empty() ? nullptr : gLiveControllers.back(); }

std::unique_ptr<OV_Controller> OV_Controller::InstantiateViewManager(OV_IViewConfig* rGameViewConfig, eng::SceneObject& rParent) {
  return std::make_unique<OV_Controller>(rGameViewConfig, rParent);
}

void OV_Controller::Init(OV_IViewConfig* rGameViewConfig, eng::SceneObject& rParent) {
  if (!mViewPool.empty()) ClearAll();
  mUIparent = &rParent;
  mEventManager = std::make_unique<OV_UIEventManager>();
  mViewPool.clear();
  ResetConfig(rGameViewConfig);
}

// The order matters: the old views go before their configuration is disposed, and the new
// configuration is initialised before its tables are read.
void OV_Controller::ResetConfig(OV_IViewConfig* rViewConfig) {
  if (rViewConfig == nullptr) {
    eng::Log::Error("Orvane Init error, Config is Null");
    return;
  }
  ClearAll();
  if (mConfig != nullptr) mConfig->OnDispose();
  mConfig = rViewConfig;
  mConfig->OnInit();
  // Caching comes before the default open, so a default table that is also cached reuses its
  // hidden instance instead of creating a second one.
  CacheView(mConfig->GetCacheTables());
  const std::string defaultTable = mConfig->GetDefaultViewTable();
  if (!defaultTable.empty()) OpenViewWith(defaultTable, 0, true, {});
}

// The hook runs last, so OnOpenView finds the view active and placed, and views it opens itself
// are traced after this one.
void OV_Controller::PrepareOpen(OV_AbstractView& rView, int32_t rSortingLayer, const std::vector<OV_ViewData>& rValues) {
  rView.isOpen = true;
  rView.Owner().SetActive(true);
  SetSortOrder(rView, rSortingLayer);
  eng::Trace::Emit("view_opened", [&] { return nlohmann::json{{"table", rView.VIEWTABLE}}; });
  rView.OnOpenView(rValues);
}

// Reuses a pooled view or creates one. With rIsSinge true, a live view of the table is reused even
// if it is already shown, and gets OnOpenView again with the new values; with false, just a hidden
// one is reused, so a shown one leads to a further instance.
OV_AbstractView* OV_Controller::OpenViewWith(std::string_view rTable, int32_t rSortingLayer, bool rIsSinge,
                                             std::vector<OV_ViewData> rValues) {
  if (mConfig == nullptr) {
    eng::Log::Error("OV_Controller : no view configuration; cannot open '" + std::string(rTable) + "'");
    return nullptr;
  }
  // Sweeping first lets the configuration hear of dead instances before OnAddView is called for a
  // new one.
  SweepDeadEntries();
  const int index = getViewIndex(rTable, rIsSinge, false);
  if (index >= 0) {
    // A copied handle, not a reference into mViewPool: OnOpenView may open or destroy views, which
    // can move the pool's entries or end this view.
    eng::Ref<OV_AbstractView> view = mViewPool[static_cast<size_t>(index)].view;
    PrepareOpen(*view, rSortingLayer, rValues);
    return view.Get();
  }
  if (!mConfig->ContainsKey(rTable)) {
    eng::Log::Info("OV_Controller : 打开view失败，未找到指定table --- " + std::string(rTable));
    return nullptr;
  }
  OV_AbstractView* created = CreateView(rTable);
  if (created == nullptr) return nullptr;
  const eng::Ref<OV_AbstractView> view = created;
  // Not pooled until its first OnOpenView has returned, but a close during it must find it.
  mOpening.push_back({view, std::string(rTable)});
  PrepareOpen(*created, rSortingLayer, rValues);
  // Searched again by handle, since opens nested in OnOpenView add to and remove from mOpening. A
  // nested new view is pooled first: if A opens B in its hook, the pool order is B, A.
  auto opening = std::find_if(mOpening.begin(), mOpening.end(), [&](const PoolEntry& rEntry) { return rEntry.view == view; });
  if (opening == mOpening.end()) return nullptr;  // destroyed (closed as a once view) during its open
  mViewPool.push_back(*opening);
  mOpening.erase(opening);
  return view.Get();
}

// The closes come before the table is checked, so an unknown table still leaves the other views
// closed.
OV_AbstractView* OV_Controller::OpenViewAndCloseOtherWith(std::string_view rTable, bool rIsSinge, std::vector<OV_ViewData> rValues) {
  if (rTable.empty()) return nullptr;
  CloseAllView();
  return OpenViewWith(rTable, 0, rIsSinge, std::move(rValues));
}

// OnAddView makes the configuration count an instance, so each later failure must give it back
// through OnRemoveView. The parent is checked before that call, so this early return has nothing
// to undo.
OV_AbstractView* OV_Controller::CreateView(std::string_view rTable) {
  eng::SceneObject* parent = mUIparent.Get();
  if (mConfig == nullptr || parent == nullptr) {
    eng::Log::Error("OV_Controller : cannot create '" + std::string(rTable) + "': " +
                    (mConfig == nullptr ? "no view configuration" : "the UI parent is gone"));
    return nullptr;
  }
  OV_IViewInfo* info = mConfig->OnAddView(rTable);
  const OV_AbstractView* prototype = info == nullptr ? nullptr : info->GetView();
  if (prototype == nullptr) {
    eng::Log::Error("[Orvane] OV_Controller : view '" + std::string(rTable) + "' has no template view; nothing created");
    if (info != nullptr) mConfig->OnRemoveView(rTable);  // the configuration counted an instance that never came
    return nullptr;
  }
  eng::SceneObject* root = OV_InstantiateTemplate(prototype->Owner(), *parent);
  OV_AbstractView* view = root == nullptr ? nullptr : root->GetComponent<OV_AbstractView>();
  if (view == nullptr) {
    eng::Log::Error("[Orvane] OV_Controller : the template of view '" + std::string(rTable) + "' did not instantiate a view");
    if (root != nullptr) root->GetWorld().Destroy(*root);
    mConfig->OnRemoveView(rTable);
    return nullptr;
  }
  // Panels are named by their table (scripts and tests find them as "Canvas/<table>/...").
  root->SetName(std::string(rTable));
  view->VIEWTABLE = std::string(rTable);
  // A second instance becomes single-use, whatever its configuration says: with one "BeginPanel"
  // pooled, the next one is destroyed on close while the first stays for reuse. The new view is
  // not pooled yet, so it does not count itself.
  view->isOnce = info->IsOnce() || ContainsKeyView(rTable);
  view->SetViewManager(this);
  view->isOpen = false;
  // Comes after name, flags and controller are set, so the hook can rely on them.
  view->OnInitView();
  return view;
}

// Places the view above those of equal or lower order and below those of higher order. With
// siblings ordered 0, 5, 10 and a new 5, it starts last, moves below the 10, then stops at the old
// 5: 0, 5, new 5, 10.
void OV_Controller::SetSortOrder(OV_AbstractView& rView, int32_t rSortingLayer) {
  rView.SortOrder = rSortingLayer;
  eng::SceneObject& node = rView.Owner();
  eng::SceneObject* parent = mUIparent.Get();
  if (parent == nullptr || node.Parent() != parent) {
    eng::Log::Error("OV_Controller : view '" + rView.VIEWTABLE + "' is not a child of the UI parent; not placed", &node);
    return;
  }
  node.SetAsLastSibling();
  // Starts at the sibling just below the view itself; an only child gives -1 and no pass. Moving
  // the view to index i leaves the lower indices unchanged, so the walk can go on.
  for (int i = parent->ChildCount() - 2; i >= 0; --i) {
    eng::SceneObject* child = parent->Child(i);
    const OV_AbstractView* other = child->GetComponent<OV_AbstractView>();
    // A view already being destroyed no longer counts: it is gone at the end of this frame.
    if (other == nullptr || !child->ActiveSelf() || child->IsDestroying()) continue;
    if (rView.SortOrder >= other->SortOrder) break;
    node.SetSiblingIndex(i);
  }
}

// Unknown tables are skipped silently. A table listed twice gets two hidden instances, the second
// of them single-use.
void OV_Controller::CacheView(const std::vector<std::string>& rTables) {
  for (const std::string& table : rTables) {
    if (mConfig != nullptr && mConfig->ContainsKey(table)) CacheView(std::string_view(table));
  }
}

void OV_Controller::CacheView(std::string_view rTable) {
  OV_AbstractView* view = CreateView(rTable);
  if (view == nullptr) return;
  // Hidden and without OnOpenView, the view waits in the pool until an open finds it as an
  // inactive instance.
  view->Owner().SetActive(false);
  mViewPool.push_back({view, std::string(rTable)});
}

bool OV_Controller::ContainsKeyView(std::string_view rTable) const {
  return std::any_of(mViewPool.begin(), mViewPool.end(), [rTable](const PoolEntry& rEntry) {
    const OV_AbstractView* view = rEntry.view.Get();
    return IsLiveView(view) && view->VIEWTABLE == rTable;
  });
}

// rObjectType is the wanted active state and is ignored when rIsSinge is true. For a table pooled
// first hidden, then shown, (false, false) gives the hidden one, (false, true) the shown one, and
// rIsSinge true the first. The index holds just until the pool changes.
int OV_Controller::getViewIndex(std::string_view rTable, bool rIsSinge, bool rObjectType) const {
  for (size_t i = 0; i < mViewPool.size(); ++i) {
    const OV_AbstractView* view = mViewPool[i].view.Get();
    if (!IsLiveView(view) || view->VIEWTABLE != rTable) continue;
    if (rIsSinge || view->Owner().ActiveSelf() == rObjectType) return static_cast<int>(i);
  }
  return -1;
}

// Dead handles are left out, so the result can be shorter than PoolSize().
std::vector<OV_AbstractView*> OV_Controller::ViewPool() const {
  std::vector<OV_AbstractView*> views;
  for (const PoolEntry& entry : mViewPool) {
    if (OV_AbstractView* view = entry.view.Get()) views.push_back(view);
  }
  return views;
}

bool OV_Controller::IsPooled(const OV_AbstractView& rView) const {
  return std::any_of(mViewPool.begin(), mViewPool.end(), [&](const PoolEntry& rEntry) { return rEntry.view.Get() == &rView; });
}
