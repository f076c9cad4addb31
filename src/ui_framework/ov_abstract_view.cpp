/*
 * Runs the closing path of a view and its calls into the controller. CloseView marks the view
 * closed, runs the hook and, if _closeHook agrees, goes on to _directClose, which hides or
 * destroys the object. Each use of the controller goes through ViewManager(), which checks the
 * life token before giving out the raw pointer.
 */
#include "ui_framework/ov_abstract_view.h"

#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/trace.h"
#include "engine/world.h"
#include "ui_framework/ov_controller.h"

OV_AbstractView::~OV_AbstractView() = default;

OV_Controller* OV_AbstractView::ViewManager() const { return mViewManagerLife.expired() ? nullptr : mViewManager; }

void OV_AbstractView::SetViewManager(OV_Controller* rViewManager) {
  // An expired controller counts as none here, so a view that outlived its controller can be given
  // a new one.
  if (ViewManager() != nullptr || rViewManager == nullptr) return;
  mViewManager = rViewManager;
  mViewManagerLife = rViewManager->LifeToken();
}

void OV_AbstractView::SendEventArg(int32_t rCode, EventArg& rArg) {
  OV_Controller* controller = ViewManager();
  if (controller == nullptr) {
    eng::Log::Error("[Orvane] view '" + VIEWTABLE + "' has no controller; event " + std::to_string(rCode) + " not sent",
                    &Owner());
    return;
  }
  controller->EventManager().SendEvent(rCode, rArg);
}

void OV_AbstractView::CloseView() {
  if (!isOpen) {
    eng::Log::Info(VIEWTABLE + " view is Closed", &Owner());
    return;
  }
  // Cleared before the hook, so a CloseView call made inside OnCloseView ends at the check above
  // instead of recursing.
  isOpen = false;
  OnCloseView();
  if (_closeHook()) _directClose();
}

void OV_AbstractView::_directClose() {
  eng::SceneObject& object = Owner();
  if (isOnce) {
    if (OV_Controller* controller = ViewManager()) {
      controller->DestroyViewAtHash(object.Id());
      return;
    }
    // A view made outside a controller has no pool to leave; it just goes.
    if (object.ActiveSelf()) eng::Trace::Emit("view_closed", [&] { return nlohmann::json{{"table", VIEWTABLE}, {"destroyed", true}}; });
    if (object.IsLive() && !object.IsDestroying()) GetWorld().Destroy(object);
    return;
  }
  // Read before SetActive(false), so closing an already hidden object emits no second view_closed
  // event.
  if (object.ActiveSelf()) eng::Trace::Emit("view_closed", [&] { return nlohmann::json{{"table", VIEWTABLE}, {"destroyed", false}}; });
  object.SetActive(false);
  object.SetAsFirstSibling();
}

OV_AbstractView* OV_AbstractView::OpenViewWith(std::string_view rViewTable, bool rIsCloseThis, bool rIsSinge,
                                               std::vector<OV_ViewData> rValues) {
  OV_Controller* controller = ViewManager();
  if (controller == nullptr) return nullptr;
  // The controller pointer was fetched before this close, which may destroy the view; the open
  // below uses only that local.
  if (rIsCloseThis) CloseView();
  return controller->OpenViewWith(rViewTable, 0, rIsSinge, std::move(rValues));
}

void OV_AbstractView::OnDestroyed() {
  // The controller is told first, so it handles the removal before the view's own OnDestroyView
  // runs.
  if (OV_Controller* controller = ViewManager()) controller->OnViewDestroyedElsewhere(*this);
  OnDestroyView();
}
