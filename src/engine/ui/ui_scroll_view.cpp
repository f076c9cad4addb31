/*
 * Scrolls a content rect under a viewport by changing the content's anchored position. Both boxes
 * are compared in the viewport's local space, and the difference of their sizes is the travel that
 * positions 0..1 span. A drag records its start, places the content from that start on each move
 * and then clamps it, so OnUiDragBegin has to come before OnUiDrag has an effect.
 */
#include "engine/ui/ui_scroll_view.h"

#include <algorithm>

#include "engine/scene_object.h"

namespace eng {
namespace {

const UiRect* ViewportOf(const Component& rView) { return UiRect::Of(rView.Owner()); }

}  // namespace

UiBox UiScrollView::ContentBox() const {
  const UiRect* content = mContent.Get();
  if (content == nullptr) return {};
  // WorldCorners refreshes the content first, so the box reflects its current place. Taking the
  // minimum and maximum keeps the size positive under a mirrored scale.
  const auto corners = content->WorldCorners();
  const Transform& viewport = GetTransform();
  glm::vec2 low(INFINITY);
  glm::vec2 high(-INFINITY);
  for (const glm::vec3& corner : corners) {
    const glm::vec2 local(viewport.InverseTransformPoint(corner));
    low = glm::min(low, local);
    high = glm::max(high, local);
  }
  return {low, high - low};
}

float UiScrollView::NormalizedPosition(int rAxis) const {
  const UiRect* viewportRect = ViewportOf(*this);
  if (viewportRect == nullptr || mContent.IsNone()) return 0.0f;
  const UiBox view = viewportRect->LocalBox();
  const UiBox content = ContentBox();
  const float travel = content.size[rAxis] - view.size[rAxis];
  // Content that fits has no travel, which also keeps the division below from dividing by zero.
  if (travel <= 0.0f) return 0.0f;
  // With a view from 0 to 100 and content 300 wide starting at -50, this is 50 / 200 = 0.25. The
  // result is not clamped; ClampContent relies on seeing values outside 0..1.
  return (view.min[rAxis] - content.min[rAxis]) / travel;
}

void UiScrollView::SetNormalizedPosition(int rAxis, float rValue) {
  const UiRect* viewportRect = ViewportOf(*this);
  if (viewportRect == nullptr || mContent.IsNone()) return;
  const UiBox view = viewportRect->LocalBox();
  const UiBox content = ContentBox();
  const float travel = content.size[rAxis] - view.size[rAxis];
  if (travel <= 0.0f) return;
  // The inverse of NormalizedPosition: in that example 0.25 wants the content's edge at -50, so
  // from -20 the step is -30.
  const float wanted = view.min[rAxis] - std::clamp(rValue, 0.0f, 1.0f) * travel;
  glm::vec2 step(0.0f);
  step[rAxis] = wanted - content.min[rAxis];
  MoveContent(step);
}

void UiScrollView::MoveContent(glm::vec2 rViewportStep) {
  UiRect* content = mContent.Get();
  if (content == nullptr || rViewportStep == glm::vec2(0.0f)) return;
  // The step in the content parent's space, where its anchored position lives.
  const Transform& viewport = GetTransform();
  // Both ends of the step are transformed as points and subtracted, which cancels translation and
  // leaves scale and rotation. Under a content parent scaled by 2, a world step of 10 becomes 5.
  const glm::vec3 from = viewport.TransformPoint(glm::vec3(0.0f));
  const glm::vec3 to = viewport.TransformPoint(glm::vec3(rViewportStep, 0.0f));
  const Transform* parent = content->GetTransform().Parent();
  glm::vec2 step(to - from);
  if (parent != nullptr) step = glm::vec2(parent->InverseTransformPoint(to) - parent->InverseTransformPoint(from));
  content->SetAnchoredPosition(content->AnchoredPosition() + step);
}

void UiScrollView::ClampContent() {
  for (int axis = 0; axis < 2; ++axis) {
    const float position = NormalizedPosition(axis);
    // Passing the position unchanged is enough, since SetNormalizedPosition clamps it: -0.1 goes
    // to 0. Content within bounds is not written.
    if (position < 0.0f || position > 1.0f) SetNormalizedPosition(axis, position);
  }
}

void UiScrollView::OnUiDragBegin(const UiPointerData& rData) {
  UiRect* content = mContent.Get();
  if (content == nullptr) return;
  mDragging = true;
  mDragStartPointer = rData.position;
  mDragStartContent = content->AnchoredPosition();
}

void UiScrollView::OnUiDrag(const UiPointerData& rData) {
  UiRect* content = mContent.Get();
  if (!mDragging || content == nullptr) return;
  // Pointer travel in screen pixels is travel in UI world space; the content moves by it in its
  // parent's space, along the axes this view scrolls.
  const Transform* parent = content->GetTransform().Parent();
  glm::vec2 travel = rData.position - mDragStartPointer;
  if (parent != nullptr) {
    travel = glm::vec2(parent->InverseTransformPoint(glm::vec3(rData.position, 0.0f)) -
                       parent->InverseTransformPoint(glm::vec3(mDragStartPointer, 0.0f)));
  }
  const UiBox view = UiRect::Of(Owner()) != nullptr ? UiRect::Of(Owner())->LocalBox() : UiBox{};
  const UiBox box = ContentBox();
  // An axis that is switched off, or whose content fits the view, stays at its drag-start
  // coordinate.
  if (!mHorizontal || box.size.x <= view.size.x) travel.x = 0.0f;
  if (!mVertical || box.size.y <= view.size.y) travel.y = 0.0f;
  // Placing from the start instead of adding steps means overshoot lost to clamping does not build
  // up: a pointer back at its start brings the content back too.
  content->SetAnchoredPosition(mDragStartContent + travel);
  ClampContent();
}

void UiScrollView::OnUiDragEnd(const UiPointerData& rData) {
  // Applies the final pointer position while mDragging is still set, as OnUiDrag ignores calls
  // after that.
  OnUiDrag(rData);
  mDragging = false;
}

}  // namespace eng
