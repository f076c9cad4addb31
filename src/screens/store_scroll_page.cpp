/*
 * Lays out skin cells in sub-pages, turns between them by dragging and plays the random unlock.
 * Init clones the cells, measures the strip and prepares the points. From then on perIndex names
 * the sub-page shown: the end of a drag changes it and sets targetPos, and OnFrame glides the
 * strip there. The random unlock is a sequence spread over many frames; while inRandom is set, new
 * drags and further unlocks are refused.
 */
#include "screens/store_scroll_page.h"

#include "engine/audio/audio.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_scroll_view.h"
#include "engine/world.h"
#include "game_flow/game_data.h"

namespace {

// Logs a failed load but still returns the empty template, so callers must test it before use.
OV_Template LoadOrReport(const char* rPath, const eng::SceneObject& rContext) {
  OV_Template loaded = OV_LoadTemplate(rPath);
  if (!loaded) eng::Log::Error(std::string("StoreScrollPage: no template at ") + rPath, &rContext);
  return loaded;
}

}  // namespace

void StoreScrollPage::Init(const std::vector<SkinUiData>& rDatas) {
  // Sized up front so that slot i belongs to rDatas[i]; a build that stops early leaves null
  // slots, which CurrentPageItems skips.
  storeUiItems.assign(rDatas.size(), nullptr);
  selectUiItem = nullptr;
  uiItemPrefab = LoadOrReport(kItemPath, Owner());
  storeSubPagePrefab = LoadOrReport(kSubPagePath, Owner());
  eng::UiHorizontalLayout* row = group.Get();
  if (row == nullptr) {
    eng::Log::Error("StoreScrollPage '" + Owner().Path() + "': group is not set", &Owner());
    return;
  }
  const eng::UiGridLayout* grid = storeSubPagePrefab ? storeSubPagePrefab.root->GetComponent<eng::UiGridLayout>() : nullptr;
  // A template that failed to load was already reported above, so only a loaded one without a grid
  // is logged here.
  if (storeSubPagePrefab && grid == nullptr) {
    eng::Log::Error(std::string("StoreScrollPage: the sub-page template ") + kSubPagePath + " has no GridLayout", &Owner());
  }
  if (!uiItemPrefab || grid == nullptr) return;

  eng::SceneObject& rowObject = row->Owner();
  eng::SceneObject* subPage = nullptr;
  for (size_t i = 0; i < rDatas.size(); ++i) {
    if (i % kItemsPerSubPage == 0) {
      subPage = OV_InstantiateTemplate(*storeSubPagePrefab.root, rowObject);
      // Named by position and skin, so that every cell has a path of its own (scripts press by path).
      if (subPage != nullptr) subPage->SetName("SubPage" + std::to_string(i / kItemsPerSubPage));
    }
    if (subPage == nullptr) return;  // the clone failed, already logged
    eng::SceneObject* cell = OV_InstantiateTemplate(*uiItemPrefab.root, *subPage);
    if (cell != nullptr) cell->SetName("Skin" + std::to_string(rDatas[i].Index));
    StoreUiItem* item = cell == nullptr ? nullptr : cell->GetComponent<StoreUiItem>();
    if (item == nullptr) {
      eng::Log::Error(std::string("StoreScrollPage: the item template ") + kItemPath + " has no StoreUiItem", &Owner());
      return;
    }
    storeUiItems[i] = &item->Init(rDatas[i], *this);
    if (rDatas[i].IsSelect) selectUiItem = item;
  }
  // Takes in every child of the row, so the row has to be empty before Init.
  subPageCount = rowObject.ChildCount();

  // The row holds k sub-pages of three cell columns each, `spacing` apart, after the left margin.
  const int k = subPageCount;
  // Three columns have two gaps: with a spacing of 10 and cells 100 wide, 2 * 10 + 3 * 100 = 320.
  const float subPageWidth = 2.0f * grid->Spacing().x + 3.0f * grid->CellSize().x;
  const float margin = row->Padding().left;
  // For sub-pages 320 wide, a row spacing of 20, a margin of 5 and k = 3 this is 2 * 20 + 3 * 320
  // + 5 = 1005. With k = 0 the gap term would turn negative, so the margin stands alone.
  pageWidth = k == 0 ? margin : row->Spacing() * static_cast<float>(k - 1) + subPageWidth * static_cast<float>(k) + margin;
  if (eng::UiRect* rect = eng::UiRect::Of(rowObject)) rect->SetRectWidth(pageWidth);
  // Has to come before SetPointColor, which loops up to the maxPerIndex set here.
  InitPoints();
  SetPointColor();
}

void StoreScrollPage::InitPoints() {
  pointPrefab = LoadOrReport(kPointPath, Owner());
  const int k = subPageCount;
  // The scroll position runs from 0 to 1 over k - 1 turns, so four sub-pages lie 1/3 apart. A
  // single one has no turn, and k - 1 would divide by zero.
  per = k <= 1 ? 0.0f : 1.0f / static_cast<float>(k - 1);
  maxPerIndex = k;
  eng::SceneObject* holder = pointsParent.Get();
  if (holder == nullptr) {
    eng::Log::Error("StoreScrollPage '" + Owner().Path() + "': pointsParent is not set", &Owner());
    return;
  }
  // Points already under the holder are reused, the surplus is hidden, and the loop below clones
  // only those still missing.
  for (int i = 0; i < holder->ChildCount(); ++i) holder->Child(i)->SetActive(i < k);
  while (pointPrefab && holder->ChildCount() < k) {
    eng::SceneObject* point = OV_InstantiateTemplate(*pointPrefab.root, *holder);
    // A failed clone adds no child, so without the break the loop would never end.
    if (point == nullptr) break;
    point->SetName("Point" + std::to_string(holder->ChildCount() - 1));
  }
}

void StoreScrollPage::SetPointColor() {
  eng::SceneObject* holder = pointsParent.Get();
  if (holder == nullptr) return;
  for (int i = 0; i < maxPerIndex && i < holder->ChildCount(); ++i) {
    // A point's first child marks the sub-pages not shown.
    if (eng::SceneObject* mark = holder->Child(i)->Child(0)) mark->SetActive(i != perIndex);
  }
}

std::vector<StoreUiItem*> StoreScrollPage::CurrentPageItems() const {
  std::vector<StoreUiItem*> items;
  const size_t first = static_cast<size_t>(perIndex) * kItemsPerSubPage;
  // The last sub-page may be only partly filled.
  const size_t end = std::min(first + kItemsPerSubPage, storeUiItems.size());
  for (size_t i = first; i < end; ++i) {
    if (StoreUiItem* item = storeUiItems[i].Get()) items.push_back(item);
  }
  return items;
}

int StoreScrollPage::GetCurPageLockAmount() const {
  int count = 0;
  for (const StoreUiItem* item : CurrentPageItems()) count += item->IsUnlock() ? 0 : 1;
  return count;
}

void StoreScrollPage::OnRandomBtnClick(int /*rPrice*/) {
  if (inRandom) return;
  // Held by Ref because the sequence runs on after this call, and a cell may be destroyed during
  // one of its waits.
  std::vector<eng::Ref<StoreUiItem>> locked;
  for (StoreUiItem* item : CurrentPageItems()) {
    if (!item->IsUnlock()) locked.emplace_back(item);
  }
  if (locked.empty()) return;
  StartSequence(YieldSetSelectUi(std::move(locked)));
}

// Walks the highlight round the locked cells and unlocks the one it stops on. The result is drawn
// and stored in GameData before the first wait; the rest only shows it. Needs at least one item,
// which OnRandomBtnClick ensures, because n is used as a divisor.
eng::Sequence StoreScrollPage::YieldSetSelectUi(std::vector<eng::Ref<StoreUiItem>> rLockItems) {
  inRandom = true;
  mRandomSteps = 0;
  // The strip stands still under the highlight: the scroll view stops following the finger.
  if (eng::UiScrollView* view = scroll.Get()) view->SetHorizontal(false);
  const int n = static_cast<int>(rLockItems.size());
  if (n == 1) {
    if (StoreUiItem* only = rLockItems[0].Get()) GameData::UnlockSkin(only->Data.Index);
    co_await eng::Wait(kSingleUnlockWait);
    if (StoreUiItem* only = rLockItems[0].Get()) {
      SetUiItemSelect(*only);
      ++mRandomSteps;
      eng::Audio::Of(GetWorld()).PlaySound("Unlock");
      SetUiItemUnlock(*only);
    }
    EndRandom();
    co_return;
  }
  // The second term is a multiple of n, so it adds whole rounds and leaves the choice to the draw.
  // With n = 3 it gives 15; a draw of 2 makes 17 steps, and the winner is (17 - 1) % 3 = 1.
  const int steps = GetWorld().GetRandom().Range(0, n) + (8 - n) * n;
  // Each wait is longer than the one before, so the highlight slows down. With 17 steps stepWait
  // is about 0.0143: the first wait is 0, the last about 0.23 s, and together they take about 1.9
  // s.
  const float stepWait = std::pow(1.0f / static_cast<float>(steps), 1.5f);
  // The cell the loop below reaches at c = steps - 1, so the highlight stops on the skin that was
  // unlocked.
  const eng::Ref<StoreUiItem> winner = rLockItems[static_cast<size_t>((steps - 1) % n)];
  // Charged already: the skin it lands on is the player's from now on.
  if (StoreUiItem* item = winner.Get()) GameData::UnlockSkin(item->Data.Index);
  for (int c = 0; c < steps; ++c) {
    co_await eng::Wait(stepWait * static_cast<float>(c));
    if (StoreUiItem* item = rLockItems[static_cast<size_t>(c % n)].Get()) SetUiItemSelect(*item);
    eng::Audio::Of(GetWorld()).PlaySound("HighlightTick");
    ++mRandomSteps;
  }
  eng::Audio::Of(GetWorld()).PlaySound("Unlock");
  if (StoreUiItem* item = winner.Get()) SetUiItemUnlock(*item);
  EndRandom();
}

// Both ways out of YieldSetSelectUi pass through here; otherwise drags and further unlocks would
// stay blocked.
void StoreScrollPage::EndRandom() {
  inRandom = false;
  if (eng::UiScrollView* view = scroll.Get()) view->SetHorizontal(true);
}

void StoreScrollPage::SetUiItemSelect(StoreUiItem& rItem) {
  // Cleared before the new one is lit, so choosing the same cell again leaves it lit.
  if (StoreUiItem* previous = selectUiItem.Get()) previous->SetSelectImage(false);
  selectUiItem = &rItem;
  rItem.SetSelectImage(true);
}

void StoreScrollPage::SetUiItemUnlock(StoreUiItem& rItem) { rItem.SetUnlock(); }

void StoreScrollPage::OnUiDragBegin(const eng::UiPointerData& rData) {
  if (inRandom) return;
  inDrag = true;
  startTouchPos = rData.position;
}

void StoreScrollPage::OnUiDrag(const eng::UiPointerData& /*rData*/) {}

void StoreScrollPage::OnUiDragEnd(const eng::UiPointerData& rData) {
  // Only a drag this page took turns it; one begun during a random unlock only ends.
  if (!inDrag) return;
  inDrag = false;
  if (inRandom) return;
  endTouchPos = rData.position;
  offPos = endTouchPos - startTouchPos;
  // Dragging right goes back and dragging left goes forward, by one sub-page whatever the
  // distance; at either end perIndex stays as it is.
  if (offPos.x > 0.0f && perIndex > 0) {
    --perIndex;
  } else if (offPos.x < 0.0f && perIndex < maxPerIndex - 1) {
    ++perIndex;
  }
  SetPointColor();
  // With four sub-pages per is 1/3, so perIndex 2 aims at 2/3.
  targetPos = per * static_cast<float>(perIndex);
}

void StoreScrollPage::OnFrame() {
  // During a drag the glide would pull the strip against the finger.
  if (inDrag) return;
  eng::UiScrollView* view = scroll.Get();
  if (view == nullptr) return;
  const float now = view->HorizontalNormalizedPosition();
  // Covers a fixed share of the remaining distance each frame, so the strip slows down as it nears
  // the target.
  view->SetHorizontalNormalizedPosition(now + (targetPos - now) * kGlideShare);
}
