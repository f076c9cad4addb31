#include "screens/store_ui_item.h"

#include "engine/scene_object.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "game_flow/game_data.h"
#include "screens/store_scroll_page.h"

StoreUiItem& StoreUiItem::Init(const SkinUiData& rData, StoreScrollPage& rParentPage) {
  Data = rData;
  mParentPage = &rParentPage;
  if (eng::UiImage* image = mainImg.Get()) {
    image->SetSprite(rData.MainImg);
    // A sprite shows in its own colours; without one the cell is a swatch of the skin's colour.
    image->SetColor(rData.MainImg != nullptr ? glm::vec4(1.0f) : rData.Color);
  }
  if (eng::UiButton* button = btn.Get()) {
    if (mClickToken >= 0) button->RemoveClickListener(mClickToken);
    // The button is part of this cell and dies with it.
    mClickToken = button->AddClickListener([this] { OnClick(); });
  }
  ShowLock(!rData.IsUnlock);
  SetSelectImage(rData.IsSelect);
  UpdateUi();
  return *this;
}

void StoreUiItem::ShowLock(bool rLocked) {
  if (eng::SceneObject* mask = maskObj.Get()) mask->SetActive(rLocked);
  if (eng::UiButton* button = btn.Get()) button->SetInteractable(!rLocked);
}

void StoreUiItem::OnClick() {
  // The button of a locked cell is off; a call from elsewhere cannot select a skin not owned.
  if (!Data.IsUnlock) return;
  if (StoreScrollPage* page = mParentPage.Get()) page->SetUiItemSelect(*this);
  GameData::SetCurSelectSkinIndex(Data.Index);
}

void StoreUiItem::SetUnlock() {
  ShowLock(false);
  Data.IsUnlock = true;
  GameData::UnlockSkin(Data.Index);
  GameData::SetCurSelectSkinIndex(Data.Index);
}

void StoreUiItem::SetSelectImage(bool rActive) {
  if (eng::SceneObject* frame = selectImg.Get()) frame->SetActive(rActive);
}

bool StoreUiItem::IsSelectShown() const {
  const eng::SceneObject* frame = selectImg.Get();
  return frame != nullptr && frame->ActiveSelf();
}
