// StoreScrollPage: the store's strip of skins, six to a sub-page (three columns of two rows, in table
// order), scrolled horizontally one sub-page at a time, with one page point per sub-page below it.
// It sits on the scroll view's object (the page template "UIPrefabs/StoreScrollPage" sets `group`,
// the scroll view's content row; `scroll`; `pointsParent`) and takes the drag notifications there.
// Built objects are named "SubPage<k>" (in `group`), "Skin<index>" (in its sub-page) and "Point<k>".
// Swipes: any horizontal movement between drag begin and end turns one sub-page (right: previous,
// left: next, clamped); the scroll position then glides each frame 30 % of the way to the sub-page.
// Random unlock: the locked skins of the current sub-page are highlighted in turn, each step longer
// than the one before, and the last one highlighted is unlocked and selected. With n locked skins
// there are R = uniform(0 .. n-1) + (8 - n) * n steps (a single locked skin: one, after 0.4 s), the
// c-th after a wait of c * R^-1.5 s, lasting (R - 1) / (2 sqrt R) s in all; R is drawn from the
// World's random numbers when the unlock starts. The skin it will unlock is saved as unlocked at that
// moment, right after the store charged for it, so a paid unlock is never lost, whatever ends the
// store; the cell opens and becomes the selected skin at the last step. While it runs the page
// ignores swipes (the strip stands still) and CanControl() is false. Main thread only.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/sequence.h"
#include "engine/ui/ui_pointer.h"
#include "screens/store_ui_item.h"
#include "ui_framework/ov_templates.h"

namespace eng {
class SceneObject;
class UiHorizontalLayout;
class UiScrollView;
}  // namespace eng

class StoreScrollPage final : public eng::Component, public eng::UiDragListener {
 public:
  static constexpr int kItemsPerSubPage = 6;
  static constexpr float kGlideShare = 0.3f;
  static constexpr float kSingleUnlockWait = 0.4f;
  static constexpr const char* kItemPath = "UIPrefabs/StoreRandomUnlockUiItem";
  static constexpr const char* kSubPagePath = "UIPrefabs/StoreSubPage";
  static constexpr const char* kPointPath = "UIPrefabs/ShopPoint";

  // Set in the page template.
  eng::Ref<eng::UiHorizontalLayout> group;
  eng::Ref<eng::UiScrollView> scroll;
  eng::Ref<eng::SceneObject> pointsParent;

  // Loaded by Init.
  OV_Template uiItemPrefab;
  OV_Template storeSubPagePrefab;
  OV_Template pointPrefab;

  float pageWidth = 0.0f;
  bool inDrag = false;
  int subPageCount = 0;
  float per = 0.0f;
  float targetPos = 0.0f;
  glm::vec2 startTouchPos{0.0f};
  glm::vec2 endTouchPos{0.0f};
  glm::vec2 offPos{0.0f};
  int perIndex = 0;
  int maxPerIndex = 0;
  bool inRandom = false;
  std::vector<eng::Ref<StoreUiItem>> storeUiItems;
  eng::Ref<StoreUiItem> selectUiItem;

  // Builds the strip: sub-pages and cells for rDatas, the row's width and the points.
  void Init(const std::vector<SkinUiData>& rDatas);
  void InitPoints();
  void SetPointColor();
  int GetCurPageLockAmount() const;
  // Starts the random unlock on the current sub-page; the store charged rPrice before calling.
  void OnRandomBtnClick(int rPrice);
  void SetUiItemSelect(StoreUiItem& rItem);
  void SetUiItemUnlock(StoreUiItem& rItem);
  bool CanControl() const { return !inRandom; }
  int GetCurrentPageIndex() const { return perIndex; }
  float GetNeighbor(int rIndex) const { return per * static_cast<float>(rIndex); }
  // Highlight steps of the running (or last) random unlock, counted as they happen.
  int RandomSteps() const { return mRandomSteps; }

  void OnUiDragBegin(const eng::UiPointerData& rData) override;
  void OnUiDrag(const eng::UiPointerData& rData) override;
  void OnUiDragEnd(const eng::UiPointerData& rData) override;

 protected:
  void OnFrame() override;

 private:
  // By value: the coroutine outlives the caller's list.
  eng::Sequence YieldSetSelectUi(std::vector<eng::Ref<StoreUiItem>> rLockItems);
  std::vector<StoreUiItem*> CurrentPageItems() const;
  void EndRandom();

  int mRandomSteps = 0;
};
