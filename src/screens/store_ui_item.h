// The store's skins, one cell each. SkinUiData is the display record the store panel builds from a
// skin table entry and the saved state. StoreUiItem is the cell's component; its template sets the
// picture (mainImg), the lock cover (maskObj), the selection frame (selectImg) and the button (btn).
// A locked cell shows its cover and its button does nothing; tapping an unlocked cell moves the
// page's selection frame to it and saves it as the selected skin. SetUnlock (the end of a random
// unlock) opens the cell, saves the unlock and selects it. StoreRandomUnlockUiItem is the cell the
// store's item template "UIPrefabs/StoreRandomUnlockUiItem" carries. Main thread only.
#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/handle.h"

namespace eng {
class SceneObject;
class Sprite;
class UiButton;
class UiImage;
}  // namespace eng
class StoreScrollPage;

struct SkinUiData {
  std::shared_ptr<const eng::Sprite> MainImg;  // none: the cell shows a swatch of Color
  glm::vec4 Color{1.0f};
  int Index = 0;
  bool IsUnlock = false;
  bool IsSelect = false;
};

class StoreUiItem : public eng::Component {
 public:
  eng::Ref<eng::UiImage> mainImg;
  eng::Ref<eng::SceneObject> maskObj;
  eng::Ref<eng::SceneObject> selectImg;
  eng::Ref<eng::UiButton> btn;
  SkinUiData Data;
  eng::Ref<StoreScrollPage> mParentPage;

  // Shows rData and binds the button to OnClick (once, however often Init runs).
  virtual StoreUiItem& Init(const SkinUiData& rData, StoreScrollPage& rParentPage);
  virtual void UpdateUi() {}

  void OnClick();
  void SetUnlock();
  void SetSelectImage(bool rActive);
  bool IsUnlock() const { return Data.IsUnlock; }
  // Whether the selection frame shows.
  bool IsSelectShown() const;

 private:
  void ShowLock(bool rLocked);
  int mClickToken = -1;
};

class StoreRandomUnlockUiItem final : public StoreUiItem {};
