/*
 * Positions the children of a layout group in group-local coordinates where y grows upward, so
 * rows step down by subtracting. A setter checks its value, stores it and calls LayOut, which
 * reads the group's own rect, takes the padding off and hands both boxes to the virtual Place. The
 * row and grid versions first measure the whole block, then walk the same children again to
 * position them through PlaceChild. Both walks must pick children with the same test, or the block
 * would be aligned by a size it does not have.
 */
#include "engine/ui/ui_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/ui/ui_format.h"

namespace eng {

// NaN fails the >= tests, while infinity passes them and is caught only by isfinite.
std::optional<std::string> UiLayoutGroup::CheckNonNegative(const char* rWhat, glm::vec2 rValue) {
  if (rValue.x >= 0.0f && rValue.y >= 0.0f && std::isfinite(rValue.x) && std::isfinite(rValue.y)) return std::nullopt;
  return std::string(rWhat) + " " + FormatVec(rValue) + " must not be negative";
}

std::optional<std::string> UiLayoutGroup::CheckPadding(const UiPadding& rPadding) {
  if (auto problem = CheckNonNegative("padding left/right", {rPadding.left, rPadding.right})) return problem;
  return CheckNonNegative("padding top/bottom", {rPadding.top, rPadding.bottom});
}

bool UiLayoutGroup::Accept(const std::optional<std::string>& rProblem) const {
  if (!rProblem) return true;
  Log::Error("layout group '" + Owner().Path() + "': " + *rProblem, &Owner());
  return false;
}

bool UiLayoutGroup::SetPadding(const UiPadding& rPadding) {
  if (!Accept(CheckPadding(rPadding))) return false;
  mPadding = rPadding;
  LayOut();
  return true;
}

void UiLayoutGroup::SetChildAlignment(EUiAlign rAlign) {
  mAlignment = rAlign;
  LayOut();
}

bool UiLayoutGroup::Takes(const SceneObject& rChild) { return rChild.ActiveSelf() && UiRect::Of(rChild) != nullptr; }

glm::vec2 UiLayoutGroup::CurrentSize(const UiRect& rChild, const UiBox& rGroupBox) { return rChild.ResolveSizeIn(rGroupBox); }

void UiLayoutGroup::PlaceChild(UiRect& rChild, glm::vec2 rTopLeft, glm::vec2 rSize, const UiBox& rGroupBox) {
  // Anchors at the group's top-left corner: the reference point is that corner, and the pivot sits
  // pivot.x of the width right of the child's left edge and (1 - pivot.y) of its height below its top.
  const glm::vec2 corner(rGroupBox.min.x, rGroupBox.Max().y);
  const glm::vec2 pivot = rChild.Pivot();
  // With pivot (0.5, 0.5), size 100 x 40 and top left (10, -20), the pivot point is (60, -40).
  const glm::vec2 pivotPoint(rTopLeft.x + pivot.x * rSize.x, rTopLeft.y - (1.0f - pivot.y) * rSize.y);
  rChild.PlaceTopLeft(pivotPoint - corner, rSize, rGroupBox, Owner().Id());
}

void UiLayoutGroup::LayOutIn(const UiBox& rGroupBox) {
  UiBox inner;
  inner.min = rGroupBox.min + glm::vec2(mPadding.left, mPadding.bottom);
  // Padding larger than the box gives an empty area, not a negative one: 30 + 30 on a width of 50
  // yields 0.
  inner.size = glm::max(rGroupBox.size - glm::vec2(mPadding.left + mPadding.right, mPadding.top + mPadding.bottom), glm::vec2(0.0f));
  Place(inner, rGroupBox);
}

void UiLayoutGroup::LayOut() {
  UiRect* rect = UiRect::Of(Owner());
  // Without a rect on its own object the group places nothing, yet a setter has already stored its
  // value.
  if (rect == nullptr) return;
  const UiBox box = rect->LocalBox();
  LayOutIn(box);
  rect->RefreshChildrenOf(Owner(), box);
}

// --- horizontal ---

bool UiHorizontalLayout::SetSpacing(float rSpacing) {
  if (!Accept(CheckNonNegative("spacing", {rSpacing, 0.0f}))) return false;
  mSpacing = rSpacing;
  LayOut();
  return true;
}

void UiHorizontalLayout::Place(const UiBox& rInner, const UiBox& rGroupBox) {
  float rowWidth = 0.0f;
  int count = 0;
  for (const auto& child : Owner().Children()) {
    if (!Takes(*child)) continue;
    // Sizes resolve against the full group box, not the padded one, here and again in the placing
    // loop.
    rowWidth += CurrentSize(*UiRect::Of(*child), rGroupBox).x;
    ++count;
  }
  if (count == 0) return;
  // There is one gap fewer than children; the return above keeps count - 1 from being negative.
  rowWidth += mSpacing * static_cast<float>(count - 1);
  const glm::vec2 align = AlignFactors(ChildAlignment());
  // Widths 50 and 30 with spacing 10 make a row of 90; in an inner width of 200 a factor of 0.5
  // starts it 55 from the left. A row that is too wide makes the free space negative, so it then
  // overflows on both sides.
  float x = rInner.min.x + (rInner.size.x - rowWidth) * align.x;
  for (const auto& child : Owner().Children()) {
    if (!Takes(*child)) continue;
    UiRect& rect = *UiRect::Of(*child);
    const glm::vec2 size = CurrentSize(rect, rGroupBox);
    const float top = rInner.Max().y - (rInner.size.y - size.y) * align.y;
    PlaceChild(rect, {x, top}, size, rGroupBox);
    x += size.x + mSpacing;
  }
}

// --- grid ---

bool UiGridLayout::SetCellSize(glm::vec2 rSize) {
  if (!Accept(CheckNonNegative("cell size", rSize))) return false;
  mCellSize = rSize;
  LayOut();
  return true;
}

bool UiGridLayout::SetSpacing(glm::vec2 rSpacing) {
  if (!Accept(CheckNonNegative("spacing", rSpacing))) return false;
  mSpacing = rSpacing;
  LayOut();
  return true;
}

bool UiGridLayout::SetColumns(int rColumns) {
  if (rColumns < 0 && !Accept("column count " + std::to_string(rColumns) + " must not be negative")) return false;
  mColumns = rColumns;
  LayOut();
  return true;
}

void UiGridLayout::Place(const UiBox& rInner, const UiBox& rGroupBox) {
  int count = 0;
  for (const auto& child : Owner().Children()) count += Takes(*child) ? 1 : 0;
  if (count == 0) return;
  int columns = mColumns;
  if (columns == 0) {
    // The last column needs no gap after it, so one spacing is added to the width before dividing:
    // 320 wide with cells of 100 and spacing 10 gives 330 / 110 = 3 columns. A zero pitch cannot
    // be divided by and puts all children in one row.
    const float pitch = mCellSize.x + mSpacing.x;
    // The small allowance keeps a width that holds n cells exactly from losing one to rounding.
    columns = pitch > 0.0f ? static_cast<int>(std::floor((rInner.size.x + mSpacing.x) / pitch + 1e-4f)) : count;
    // An area narrower than one cell yields 0 columns, which the divisions below could not take.
    columns = std::max(columns, 1);
  }
  // Two children in a five-column grid are aligned as a block two cells wide.
  const int usedColumns = std::min(columns, count);
  // Rounds up, so 7 children in 3 columns take 3 rows.
  const int rows = (count + columns - 1) / columns;
  const glm::vec2 block(static_cast<float>(usedColumns) * mCellSize.x + static_cast<float>(usedColumns - 1) * mSpacing.x,
                        static_cast<float>(rows) * mCellSize.y + static_cast<float>(rows - 1) * mSpacing.y);
  const glm::vec2 align = AlignFactors(ChildAlignment());
  const glm::vec2 origin(rInner.min.x + (rInner.size.x - block.x) * align.x, rInner.Max().y - (rInner.size.y - block.y) * align.y);
  int index = 0;
  for (const auto& child : Owner().Children()) {
    if (!Takes(*child)) continue;
    // The index counts only the children taken, so skipped ones leave no hole; index 5 with 3
    // columns lands in column 2, row 1.
    const int column = index % columns;
    const int row = index / columns;
    const glm::vec2 topLeft(origin.x + static_cast<float>(column) * (mCellSize.x + mSpacing.x),
                            origin.y - static_cast<float>(row) * (mCellSize.y + mSpacing.y));
    PlaceChild(*UiRect::Of(*child), topLeft, mCellSize, rGroupBox);
    ++index;
  }
}

}  // namespace eng
