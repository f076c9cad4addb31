/*
 * Resolves a module's controller through its connector, falling back to the primary controller,
 * and supplies the empty binding table used when a class declares none.
 */
#include "ui_framework/ov_abstract_module.h"

#include "engine/log.h"
#include "ui_framework/ov_controller.h"
#include "ui_framework/ov_module_connector.h"

OV_ModuleConnector* OV_AbstractModule::ViewConnector() const { return mViewConnector.Get(); }

OV_Controller* OV_AbstractModule::ViewController() const {
  const OV_ModuleConnector* connector = ViewConnector();
  if (OV_Controller* controller = connector != nullptr ? connector->ViewManager() : nullptr) return controller;
  return OV_Controller::Primary();
}

const OV_BindingTable& OV_AbstractModule::GetBindingTable() const {
  // Static because the returned reference must outlive the call; all modules without a table share
  // it.
  static const OV_BindingTable empty;
  return empty;
}

void OV_AbstractModule::OnCreated() {
  // Asks the object directly, so the check does not depend on mViewConnector having been filled.
  if (Owner().GetComponent<OV_ModuleConnector>() == nullptr) {
    eng::Log::Error("[Orvane] module " + ov_detail::ShortTypeName(typeid(*this)) + " on '" + Owner().Path() +
                        "' has no OV_ModuleConnector on its object; it will never be initialised or opened",
                    &Owner());
  }
}
