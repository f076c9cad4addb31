// The connector's lifecycle fan-outs and holds; the binding steps live in ov_connector_binding.cpp.
#include "ui_framework/ov_module_connector.h"

#include <algorithm>

#include "ui_framework/ov_controller.h"

OV_ModuleConnector::~OV_ModuleConnector() {
  // A view freed without its destroyed hook (never activated, or the World torn down) still must not
  // leave handlers on a live controller's bus.
  if (!mEventsRemoved) removeEvent();
}

// Handles that no longer resolve are skipped, so the result can be shorter than mModules and its
// indexes need not match AwaitCount.
std::vector<OV_AbstractModule*> OV_ModuleConnector::Modules() const {
  std::vector<OV_AbstractModule*> modules;
  if (!mModules) return modules;
  for (const eng::Ref<OV_AbstractModule>& ref : *mModules) {
    if (OV_AbstractModule* module = ref.Get()) modules.push_back(module);
  }
  return modules;
}

void OV_ModuleConnector::OnInitView() {
  mAwaitType = RunType::OnInit;
  mEventDict.clear();
  mEventsRemoved = false;
  // The module list is collected and sorted once; a later initialisation keeps it and only binds
  // again.
  if (!mModules) {
    std::vector<OV_AbstractModule*> found = Owner().GetComponents<OV_AbstractModule>();
    // Stable: modules of one level keep the order their object holds them in.
    std::stable_sort(found.begin(), found.end(), [](const OV_AbstractModule* rA, const OV_AbstractModule* rB) {
      return rA->prioritylevel < rB->prioritylevel;
    });
    mModules.emplace();
    for (OV_AbstractModule* module : found) {
      module->mViewConnector = this;
      mModules->push_back(module);
    }
  }
  // Runs over a copy of the handles and resolves each at its turn, so a module destroyed by an
  // earlier module's hook is skipped.
  const std::vector<eng::Ref<OV_AbstractModule>> modules = *mModules;
  for (const eng::Ref<OV_AbstractModule>& ref : modules) {
    OV_AbstractModule* module = ref.Get();
    if (module == nullptr) continue;
    const std::vector<OV_BindingEntry>& entries = module->GetBindingTable().Entries();
    // IsActiveUIBinder switches off path binding only; events and buttons are bound either way.
    // All three steps come before the module's OnInitView, which can therefore rely on them.
    if (module->IsActiveUIBinder) _initUIPath(*module);
    _initUIEvent(*module, entries);
    _initUIButton(*module, entries);
    module->OnInitView();
  }
}

void OV_ModuleConnector::OnOpenView(const std::vector<OV_ViewData>& rValues) {
  mValues.clear();
  // A repeated code keeps its last value: codes 3, 5, 3 leave two entries. The values stay in
  // mValues because a resumed fan-out passes them to the remaining modules.
  for (const OV_ViewData& data : rValues) mValues.insert_or_assign(data.code, data);
  OnOpenModel();
}

void OV_ModuleConnector::OnOpenModel() {
  mIsAwait = false;
  int32_t position = 0;
  // The same fan-out type means resume at mAwaitCount, which is 0 when nothing was held; another
  // type starts over at the first module.
  if (mAwaitType == RunType::OnOpen) {
    position = mAwaitCount;
  } else {
    mAwaitType = RunType::OnOpen;
    mAwaitCount = 0;
  }
  const std::vector<eng::Ref<OV_AbstractModule>> modules = mModules.value_or(std::vector<eng::Ref<OV_AbstractModule>>{});
  while (true) {
    if (position >= static_cast<int32_t>(modules.size())) {
      mAwaitCount = 0;
      return;
    }
    if (OV_AbstractModule* module = modules[static_cast<size_t>(position)].Get()) module->OnOpenView(mValues);
    // Stored before the hold is checked, so the holding module is not called again. With three
    // modules, a hold by the one at position 1 leaves the count at 2, and Continue goes on with
    // the third.
    mAwaitCount = position + 1;
    position = mAwaitCount;
    if (mIsAwait) return;
  }
}

void OV_ModuleConnector::OnCloseView() { RunCloseFanOut(); }

void OV_ModuleConnector::RunCloseFanOut() {
  mIsAwait = false;
  int32_t position = 0;
  if (mAwaitType == RunType::OnClose) {
    position = mAwaitCount;
  } else {
    mAwaitType = RunType::OnClose;
    mAwaitCount = 0;
  }
  const std::vector<eng::Ref<OV_AbstractModule>> modules = mModules.value_or(std::vector<eng::Ref<OV_AbstractModule>>{});
  while (true) {
    if (position >= static_cast<int32_t>(modules.size())) {
      mAwaitCount = 0;
      // Reached only once the position has passed the last module, so a hold delays it; without
      // modules it runs at once.
      _directClose();
      return;
    }
    if (OV_AbstractModule* module = modules[static_cast<size_t>(position)].Get()) module->OnCloseView();
    mAwaitCount = position + 1;
    position = mAwaitCount;
    if (mIsAwait) return;
  }
}

std::function<void()> OV_ModuleConnector::Await() {
  // The hold is one flag, not a count: after two Await calls in one module a single Continue
  // resumes the fan-out.
  mIsAwait = true;
  const eng::Ref<OV_ModuleConnector> self = this;
  return [self] {
    if (OV_ModuleConnector* connector = self.Get()) connector->Continue();
  };
}

void OV_ModuleConnector::Continue() {
  if (!mIsAwait) return;
  mIsAwait = false;
  switch (mAwaitType) {
    case RunType::OnOpen: OnOpenModel(); break;
    case RunType::OnClose: RunCloseFanOut(); break;
    // Initialisation never checks the flag, so there is nothing to resume.
    case RunType::OnInit: break;
  }
}

void OV_ModuleConnector::OnDestroyView() {
  // Dropping the hold first turns any continuation still kept by a module into a no-op.
  mIsAwait = false;
  mAwaitCount = 0;
  removeEvent();
  if (!mModules) return;
  const std::vector<eng::Ref<OV_AbstractModule>> modules = *mModules;
  for (const eng::Ref<OV_AbstractModule>& ref : modules) {
    if (OV_AbstractModule* module = ref.Get()) module->OnDestroyView();
  }
}

// Only records the handler, in order of adding under its code; removeEvent walks this record to
// unbind.
void OV_ModuleConnector::addEvent(int32_t rCode, const OV_EventHandler& rAction) { mEventDict[rCode].push_back(rAction); }

void OV_ModuleConnector::removeEvent() {
  // Set even when there is no controller to unbind from, so that the destructor does not repeat
  // the work after OnDestroyView.
  mEventsRemoved = true;
  OV_Controller* controller = ViewManager();
  if (controller == nullptr || mEventDict.empty()) return;
  for (const auto& [code, handlers] : mEventDict) {
    for (const OV_EventHandler& handler : handlers) controller->EventManager().UnBindEvent(code, handler);
  }
}
