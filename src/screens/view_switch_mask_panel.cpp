#include "screens/view_switch_mask_panel.h"

#include "engine/scene_object.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "ui_framework/ov_module_connector.h"

const OV_BindingTable& ViewSwitchMaskPanel::GetBindingTable() const {
  static const OV_BindingTable table{Bind(OV_MEMBER(ViewSwitchMaskPanel, mMask), "Mask")};
  return table;
}

eng::UiMaterial* ViewSwitchMaskPanel::Material() const {
  eng::UiImage* image = mMask.Get();
  return image == nullptr ? nullptr : &image->Material();
}

void ViewSwitchMaskPanel::OnOpenView(const OV_ViewValues& rParameters) {
  eng::SceneObject* parent = Owner().Parent();
  mCanvasRT = parent != nullptr ? parent->GetComponent<eng::UiRect>() : nullptr;
  auto data = rParameters.find("Data");
  if (data != rParameters.end()) {
    mSwitchCallback = data->second.GetValue<std::function<void()>>(0);
    mSwitchFinishCallback = data->second.GetValue<std::function<void()>>(1);
  }
  if (eng::UiMaterial* material = Material()) material->SetVector("_Center", glm::vec4(0.0f));
  mOpened = true;
}

void ViewSwitchMaskPanel::OnPhysicsStep() {
  if (!mOpened || mFinished) return;
  mDiameter += mIsFocus ? -mSwitchSpeed : mSwitchSpeed;
  if (eng::UiMaterial* material = Material()) material->SetFloat("_Slider", mDiameter);
  if (mDiameter <= 0.0f) {
    mIsFocus = false;
    if (mSwitchCallback) mSwitchCallback();
  }
  if (mDiameter > 2000.0f) {
    // One finish per opening: the close may be held or already done by the finish callback, and
    // the panel must not run its callbacks again while it waits to be destroyed.
    mFinished = true;
    if (mSwitchFinishCallback) mSwitchFinishCallback();
    if (OV_ModuleConnector* connector = ViewConnector()) connector->CloseView();
  }
}
