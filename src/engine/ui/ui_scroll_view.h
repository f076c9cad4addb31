// A scroll view: a viewport (its own rect, which also clips what the pointer can hit inside it) over a
// content rect (usually a child, often a layout group) that moves horizontally and/or vertically.
// The normalised position says where the content is: 0 shows its left (bottom) edge at the viewport's
// left (bottom) edge, 1 its right (top) edge at the viewport's right (top) edge. Movement is clamped:
// content never leaves those bounds, and content no larger than the viewport along an axis does not
// move along it (its position there reads 0).
// Dragging (a drag listener of the pointer system) moves the content with the pointer while it drags;
// other drag listener components on the same object get the same begin, move and end notifications.
// The content rect must not be rotated relative to the viewport.
#pragma once

#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/ui/ui_pointer.h"
#include "engine/ui/ui_rect.h"

namespace eng {

class UiScrollView final : public Component, public UiDragListener {
 public:
  UiRect* Content() const { return mContent.Get(); }
  void SetContent(UiRect* rContent) { mContent = rContent; }
  bool Horizontal() const { return mHorizontal; }
  bool Vertical() const { return mVertical; }
  void SetHorizontal(bool rOn) { mHorizontal = rOn; }
  void SetVertical(bool rOn) { mVertical = rOn; }

  float HorizontalNormalizedPosition() const { return NormalizedPosition(0); }
  float VerticalNormalizedPosition() const { return NormalizedPosition(1); }
  // Clamped to 0..1.
  void SetHorizontalNormalizedPosition(float rValue) { SetNormalizedPosition(0, rValue); }
  void SetVerticalNormalizedPosition(float rValue) { SetNormalizedPosition(1, rValue); }

  bool IsDragging() const { return mDragging; }

  void OnUiDragBegin(const UiPointerData& rData) override;
  void OnUiDrag(const UiPointerData& rData) override;
  void OnUiDragEnd(const UiPointerData& rData) override;

 private:
  // The content's box in the viewport's local space.
  UiBox ContentBox() const;
  float NormalizedPosition(int rAxis) const;
  void SetNormalizedPosition(int rAxis, float rValue);
  // Moves the content by a step given in viewport-local units.
  void MoveContent(glm::vec2 rViewportStep);
  void ClampContent();

  Ref<UiRect> mContent;
  bool mHorizontal = true;
  bool mVertical = false;
  bool mDragging = false;
  glm::vec2 mDragStartPointer{0.0f};
  glm::vec2 mDragStartContent{0.0f};
};

}  // namespace eng
