// Layout groups: components that place the active children of their object (inactive children and
// children without a rect are skipped and keep their place). A laid-out child's anchors become the
// parent's top-left corner; its pivot is kept. Padding insets the group's rect; the block of children
// is aligned inside the padded area by the child alignment. Units are canvas units.
//   horizontal: children in a row, left to right, each keeping its own size, `spacing` apart; each
//               child is aligned vertically on its own inside the padded height.
//   grid:       children sized to `cellSize`, filled row by row from the top left; `columns` fixed (or,
//               with 0, as many as fit the padded width, at least one).
// Padding, spacing and cell sizes are never negative (a setter logs an error and keeps the old value).
// The canvas lays out every active group each frame (parents before children) and a setter lays its
// group out at once, so what a test or the game reads right after a change is already placed.
#pragma once

#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/ui/ui_align.h"
#include "engine/ui/ui_rect.h"

namespace eng {

struct UiPadding {
  float left = 0.0f;
  float right = 0.0f;
  float top = 0.0f;
  float bottom = 0.0f;
};

class UiLayoutGroup : public Component {
 public:
  const UiPadding& Padding() const { return mPadding; }
  EUiAlign ChildAlignment() const { return mAlignment; }
  bool SetPadding(const UiPadding& rPadding);
  void SetChildAlignment(EUiAlign rAlign);

  // Why a value would be refused, or none.
  static std::optional<std::string> CheckNonNegative(const char* rWhat, glm::vec2 rValue);
  static std::optional<std::string> CheckPadding(const UiPadding& rPadding);

  // Places the children now.
  void LayOut();

 protected:
  // Places the active children inside rBox (the group's local box minus padding, top-left origin).
  virtual void Place(const UiBox& rInner, const UiBox& rGroupBox) = 0;
  // For the implementations: a child's size under the group's box, and its placement by the top-left
  // corner (group-local coordinates).
  static glm::vec2 CurrentSize(const UiRect& rChild, const UiBox& rGroupBox);
  void PlaceChild(UiRect& rChild, glm::vec2 rTopLeft, glm::vec2 rSize, const UiBox& rGroupBox);
  static bool Takes(const SceneObject& rChild);
  bool Accept(const std::optional<std::string>& rProblem) const;

 private:
  friend class UiCanvas;
  void LayOutIn(const UiBox& rGroupBox);

  UiPadding mPadding;
  EUiAlign mAlignment = EUiAlign::UpperLeft;
};

class UiHorizontalLayout final : public UiLayoutGroup {
 public:
  float Spacing() const { return mSpacing; }
  bool SetSpacing(float rSpacing);

 protected:
  void Place(const UiBox& rInner, const UiBox& rGroupBox) override;

 private:
  float mSpacing = 0.0f;
};

class UiGridLayout final : public UiLayoutGroup {
 public:
  glm::vec2 CellSize() const { return mCellSize; }
  glm::vec2 Spacing() const { return mSpacing; }
  // 0: as many columns as fit.
  int Columns() const { return mColumns; }
  bool SetCellSize(glm::vec2 rSize);
  bool SetSpacing(glm::vec2 rSpacing);
  bool SetColumns(int rColumns);

 protected:
  void Place(const UiBox& rInner, const UiBox& rGroupBox) override;

 private:
  glm::vec2 mCellSize{100.0f};
  glm::vec2 mSpacing{0.0f};
  int mColumns = 0;
};

}  // namespace eng
