// The controller's closes and destruction of views.
#include <algorithm>

#include "engine/log.h"
#include "engine/trace.h"
#include "engine/world.h"
#include "ui_framework/ov_controller.h"

// Closes one view per call, the earliest pooled among the active ones of the table; hidden
// instances are passed over.
void OV_Controller::CloseView(std::string_view rTable) {
  const int index = getViewIndex(rTable, false, true);
  if (index < 0) return;
  mViewPool[static_cast<size_t>(index)].view->CloseView();
}

void OV_Controller::CloseTableViews(std::string_view rTable) {
  if (rTable.empty()) return;
  // Handles are copied first because closing can change mViewPool during the walk. Each is tested
  // again before its close, as an earlier close may have ended that view.
  std::vector<eng::Ref<OV_AbstractView>> views;
  for (const PoolEntry& entry : mViewPool) {
    if (entry.view && entry.view->VIEWTABLE == rTable) views.push_back(entry.view);
  }
  for (const eng::Ref<OV_AbstractView>& view : views) {
    if (view) view->CloseView();
  }
}

void OV_Controller::CloseAllView() {
  // Last to first, over the pool as it was when the walk began: a view opened by a close hook is not
  // closed by this walk, and a view that left the pool meanwhile is passed over.
  std::vector<eng::Ref<OV_AbstractView>> views;
  for (const PoolEntry& entry : mViewPool) views.push_back(entry.view);
  for (auto view = views.rbegin(); view != views.rend(); ++view) {
    OV_AbstractView* live = view->Get();
    if (live != nullptr && live->isOpen && IsPooled(*live)) live->CloseView();
  }
}

// Turns the shown view into a single-use one and closes it the normal way, rather than destroying
// the object directly. A table with hidden instances alone is left as it is.
void OV_Controller::DestroyView(std::string_view rTable) {
  const int index = getViewIndex(rTable, false, true);
  if (index < 0) return;
  OV_AbstractView& view = *mViewPool[static_cast<size_t>(index)].view;
  view.isOnce = true;
  view.CloseView();
}

void OV_Controller::ClearAll() {
  // The pool is emptied before anything is destroyed, so a destroyed hook that reaches
  // OnViewDestroyedElsewhere finds no entry. OnRemoveView is therefore not called for these views;
  // ResetConfig disposes the whole configuration instead. Views still in mOpening are not touched.
  std::vector<PoolEntry> pool = std::move(mViewPool);
  mViewPool.clear();
  for (const PoolEntry& entry : pool) {
    OV_AbstractView* view = entry.view.Get();
    if (view == nullptr) continue;
    eng::SceneObject& object = view->Owner();
    // Hidden views emit nothing, as they were not showing when they were destroyed.
    if (object.ActiveSelf()) eng::Trace::Emit("view_closed", [&] { return nlohmann::json{{"table", view->VIEWTABLE}, {"destroyed", true}}; });
    if (object.IsLive() && !object.IsDestroying()) object.GetWorld().Destroy(object);
  }
}

// rHash is compared with the id of the view's scene object, not with anything derived from the
// table name, so it picks out one instance among several of a table.
void OV_Controller::DestroyViewAtHash(uint64_t rHash) {
  auto matches = [rHash](const PoolEntry& rEntry) { return rEntry.view && rEntry.view->Owner().Id() == rHash; };
  std::vector<PoolEntry>* list = &mViewPool;
  auto found = std::find_if(mViewPool.begin(), mViewPool.end(), matches);
  if (found == mViewPool.end()) {
    // A single-use view closed inside its first OnOpenView is found here. Removing it from
    // mOpening is what makes the OpenViewWith still running return nullptr.
    list = &mOpening;
    found = std::find_if(mOpening.begin(), mOpening.end(), matches);
    if (found == mOpening.end()) return;
  }
  // A copy, because the iterator may no longer be valid once the configuration's hook has run.
  const PoolEntry entry = *found;
  OV_AbstractView& view = *entry.view;
  eng::SceneObject& object = view.Owner();
  if (object.ActiveSelf()) eng::Trace::Emit("view_closed", [&] { return nlohmann::json{{"table", view.VIEWTABLE}, {"destroyed", true}}; });
  if (object.IsLive() && !object.IsDestroying()) object.GetWorld().Destroy(object);
  if (mConfig != nullptr) mConfig->OnRemoveView(view.VIEWTABLE);
  // The configuration's hook may have changed the lists; remove by identity, not by iterator.
  std::erase_if(*list, [&](const PoolEntry& rOther) { return rOther.view == entry.view; });
}

void OV_Controller::Dispose() {
  if (mConfig != nullptr) mConfig->OnDispose();
}

void OV_Controller::OnViewDestroyedElsewhere(OV_AbstractView& rView) {
  const eng::Ref<OV_AbstractView> ref = &rView;
  auto same = [&](const PoolEntry& rEntry) { return rEntry.view == ref; };
  const bool pooled = std::any_of(mViewPool.begin(), mViewPool.end(), same) ||
                      std::any_of(mOpening.begin(), mOpening.end(), same);
  // An entry already removed was handled by the controller itself; going on would report the same
  // instance to the configuration twice.
  if (!pooled) return;
  std::erase_if(mViewPool, same);
  std::erase_if(mOpening, same);
  if (mConfig != nullptr) mConfig->OnRemoveView(rView.VIEWTABLE);
}

// Relies on the table name stored in the entry, since a freed view can no longer be asked. The
// configuration is called once per dead entry, so two dead views of a table give two calls, and
// just after the pool is consistent again, as its hook may call back in.
void OV_Controller::SweepDeadEntries() {
  std::vector<std::string> deadTables;
  for (const PoolEntry& entry : mViewPool) {
    if (!entry.view) deadTables.push_back(entry.table);
  }
  if (deadTables.empty()) return;
  std::erase_if(mViewPool, [](const PoolEntry& rEntry) { return !rEntry.view; });
  if (mConfig == nullptr) return;
  for (const std::string& table : deadTables) mConfig->OnRemoveView(table);
}
