#include "screens/view_prize_panel.h"

#include "game_flow/ui_panel.h"
#include "ui_framework/ov_controller.h"

IMultiplePartUI* ViewPrizePanel::FindMultiplePartUI(const OV_Controller& rController) {
  OV_ModuleConnector* complete = rController.GetView<OV_ModuleConnector>(UIPanel::GameCompletePanel);
  if (complete == nullptr || !complete->isOpen) return nullptr;
  for (OV_AbstractModule* module : complete->Modules()) {
    if (auto* part = dynamic_cast<IMultiplePartUI*>(module)) return part;
  }
  return nullptr;
}

void ViewPrizePanel::OnClickCollectPrizeBtn() {
  OV_ModuleConnector* connector = ViewConnector();
  // A second press while the panel is already closing collects nothing more.
  if (connector == nullptr || !connector->isOpen) return;
  if (OV_Controller* controller = ViewController()) {
    if (IMultiplePartUI* part = FindMultiplePartUI(*controller)) part->OpenMultiplePartUI();
  }
  connector->CloseView();
}
