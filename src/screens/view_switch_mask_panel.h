// ViewSwitchMaskPanel: hides a scene switch behind a closing and reopening circle (table
// "SwitchMaskPanel"). The opener passes one OV_ViewData "Data" with two actions: [0] runs when the
// screen is covered (load the next scene there), [1] (or none) when it is clear again; then the panel
// closes itself. Counted in physics steps, not seconds: the diameter starts at 1600 and changes by 80
// a step, so the screen is covered on step 20 and clear on step 46 (a diameter of exactly 2000 does
// not finish). The mask image's material gets "_Slider" (the diameter) every step and "_Center"
// (0, 0, 0, 0) at open. Child: "Mask" (image).
#pragma once

#include <functional>

#include <glm/vec3.hpp>

#include "engine/handle.h"
#include "ui_framework/ov_abstract_module.h"

namespace eng {
class UiImage;
class UiRect;
class UiMaterial;
}  // namespace eng

class ViewSwitchMaskPanel final : public OV_AbstractModule {
 public:
  eng::Ref<eng::UiImage> mMask;
  eng::Ref<eng::UiRect> mCanvasRT;
  float mDiameter = 1600.0f;
  glm::vec3 mTargetPos{0.0f};
  std::function<void()> mSwitchCallback;
  std::function<void()> mSwitchFinishCallback;
  bool mIsFocus = true;
  float mSwitchSpeed = 80.0f;

  const OV_BindingTable& GetBindingTable() const override;

 protected:
  void OnOpenView(const OV_ViewValues& rParameters) override;
  void OnPhysicsStep() override;

 private:
  eng::UiMaterial* Material() const;
  bool mOpened = false;
  bool mFinished = false;
};
