// The rect of a UI widget: where a widget sits inside its parent's rect and how big it is.
// Anchors (min, max; fractions 0..1 of the parent rect) pick an anchor rect in the parent; the size is
// added to the anchor rect's size (where the anchors meet, it is simply the widget's size; where they
// spread, it is an inset or outset); the pivot (fractions of the widget's own rect) is the point the
// anchored position places, measured from the anchors' reference point (the point of the anchor rect
// at the pivot's fractions). Units are canvas units. A new rect: anchors and pivot 0.5, size 0.
//
// Position has ONE owner: the object's Transform. The rect writes the local x/y of its Transform
// whenever its anchors, size or pivot, or its parent's rect, change; and when anything else moves the
// Transform (a world-position tween, SetParent keeping the world position), the rect notices the
// foreign write on its next read (every getter below, and the canvas's refresh in frame step 1) and
// takes the new place as its anchored position. So a tween of the
// world position moves a widget, a resize of the parent keeps it anchored, and AnchoredPosition() always
// describes where the Transform really is. Scale and rotation stay the Transform's and compose as for
// any object (a drawer scaled to Y 0 collapses: its world corners meet).
// The local z of the Transform is never touched. A rect whose parent has no rect anchors to the
// parent's origin (an anchor rect of zero size). Sizes never go below zero.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "engine/component.h"

namespace eng {

class SceneObject;

// An axis-aligned rect in some local space: lower-left corner and size.
struct UiBox {
  glm::vec2 min{0.0f};
  glm::vec2 size{0.0f};

  glm::vec2 Max() const { return min + size; }
  glm::vec2 Center() const { return min + size * 0.5f; }
  bool Contains(glm::vec2 rPoint) const {
    return rPoint.x >= min.x && rPoint.y >= min.y && rPoint.x <= min.x + size.x && rPoint.y <= min.y + size.y;
  }
};

class UiRect final : public Component {
 public:
  glm::vec2 AnchorMin() const { return mAnchorMin; }
  glm::vec2 AnchorMax() const { return mAnchorMax; }
  glm::vec2 Pivot() const { return mPivot; }
  // Relative to the anchor rect (see the header comment).
  glm::vec2 Size() const { return mSize; }
  // Where the pivot is, from the anchors' reference point; reflects outside moves of the Transform.
  glm::vec2 AnchoredPosition() const;

  // Each setter checks its input; on bad input it logs an error naming the object and changes nothing.
  // Anchors must lie in 0..1 with min <= max on both axes.
  bool SetAnchors(glm::vec2 rMin, glm::vec2 rMax);
  // The anchored position is kept, so the rect moves around the new pivot. Any finite value.
  bool SetPivot(glm::vec2 rPivot);
  // On an axis where the anchors meet the size is the widget's size and must not be negative.
  bool SetSize(glm::vec2 rSize);
  void SetAnchoredPosition(glm::vec2 rPosition);
  // Sets the resolved width or height, keeping the anchors (the size changes by what is missing).
  bool SetRectWidth(float rWidth);
  bool SetRectHeight(float rHeight);

  // --- resolved geometry (reads bring the rect and its ancestors up to date first) ---
  // Width and height in canvas units.
  glm::vec2 RectSize() const;
  // The rect in its own local space: min = -pivot * size.
  UiBox LocalBox() const;
  // Corners in world space (UI world space is screen pixels), counter-clockwise from the bottom left:
  // bottom-left, bottom-right, top-right, top-left.
  std::array<glm::vec3, 4> WorldCorners() const;
  // Screen-pixel bounds of the world corners (origin bottom-left, y up).
  UiBox ScreenBox() const;
  glm::vec2 ScreenCenter() const { return ScreenBox().Center(); }

  // Brings this rect and everything below it up to date now (the canvas does it every frame).
  void RefreshSubtree();

  // The rect of an object, or nullptr.
  static UiRect* Of(const SceneObject& rObject);

  // Why a value would be refused, or none (the setters and the document reader share these).
  static std::optional<std::string> CheckAnchors(glm::vec2 rMin, glm::vec2 rMax);
  static std::optional<std::string> CheckSize(glm::vec2 rSize, glm::vec2 rAnchorMin, glm::vec2 rAnchorMax);
  static std::optional<std::string> CheckFinite(const char* rWhat, glm::vec2 rValue);

 private:
  friend class UiCanvas;
  friend class UiLayoutGroup;
  friend class UiHitTester;

  // The parent's box (in the parent's local space) and identity, as used for the last write.
  void RefreshChain() const;
  void RefreshIn(const UiBox& rParentBox, uint64_t rParentId) const;
  void RefreshChildrenOf(const SceneObject& rNode, const UiBox& rBox) const;
  UiBox LocalBoxNow() const { return {-mPivot * mResolvedSize, mResolvedSize}; }
  bool RefuseIfDriven() const;
  glm::vec2 ReferenceIn(const UiBox& rParentBox) const;
  glm::vec2 ResolveSizeIn(const UiBox& rParentBox) const;
  void ApplyNow();
  // Logs the problem (if any) against this object; true when there is none.
  bool Accept(const std::optional<std::string>& rProblem) const;
  // Layout groups place children through this: anchors at the parent's top-left, no checks, no
  // refresh of the child's subtree (the caller's tree walk reaches it next).
  void PlaceTopLeft(glm::vec2 rAnchored, glm::vec2 rSize, const UiBox& rParentBox, uint64_t rParentId);
  // Set by the canvas that drives this rect (the canvas root): size from the screen, position from
  // the canvas.
  void DriveByCanvas(glm::vec2 rSize);

  glm::vec2 mAnchorMin{0.5f};
  glm::vec2 mAnchorMax{0.5f};
  glm::vec2 mPivot{0.5f};
  glm::vec2 mSize{0.0f};
  bool mDriven = false;

  // State of the last write into the Transform; `mutable` because reads bring the rect up to date.
  mutable glm::vec2 mAnchored{0.0f};
  mutable glm::vec2 mResolvedSize{0.0f};
  mutable glm::vec2 mWrittenLocal{0.0f};
  mutable glm::vec2 mWrittenReference{0.0f};
  mutable UiBox mParentBox;
  mutable uint64_t mWrittenParentId = 0;
  mutable bool mApplied = false;  // false until the first refresh, which takes the Transform's place
};

}  // namespace eng
