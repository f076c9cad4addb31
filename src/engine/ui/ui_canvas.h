// The canvas: the root of a UI tree (the game's root node is named "Canvas"). It lays the UI over the
// screen so that UI world space is screen pixels (origin bottom-left, y up): the canvas object's world
// position is the screen centre, its scale is the scale factor, and its rect (centred pivot) is the
// screen measured in canvas units.
//
// Scale rule: the reference resolution (1080 x 1920 by default, a portrait phone) always fits whole on
// the screen: scale = min(screen width / 1080, screen height / 1920). The limiting axis shows exactly the
// reference length; the other axis gets more canvas units. A 9:16 phone shows 1080 x 1920; a taller
// phone (9:19.5) 1080 x 2340, so bottom- and top-anchored widgets spread apart; a landscape desktop
// window of 1920 x 1080 shows 3413 x 1920, so panels authored for the phone stay whole and centred and
// only stretched backgrounds widen.
// The canvas's parent is expected to be an unrotated holder (the game's persistent UI root); the canvas
// writes its own world position, rotation and scale over whatever its parent does.
// Refresh() brings every rect and layout group of the tree up to date; the pointer system runs it every
// frame before it dispatches (frame step 1) and a renderer runs it before drawing.
#pragma once

#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/ui/ui_rect.h"

namespace eng {

class World;

class UiCanvas final : public Component {
 public:
  static constexpr glm::vec2 kReferenceResolution{1080.0f, 1920.0f};

  ~UiCanvas() override;

  glm::vec2 ReferenceResolution() const { return mReference; }
  // Both sides must be positive; otherwise an error is logged and nothing changes.
  bool SetReferenceResolution(glm::vec2 rResolution);
  // Canvases with a higher order are on top of (and catch pointers before) lower ones.
  int SortOrder() const { return mSortOrder; }
  void SetSortOrder(int rOrder);

  // Screen pixels per canvas unit.
  float ScaleFactor();
  // The screen in canvas units.
  glm::vec2 Size();
  // The canvas's own rect (added when missing; placed and sized by the canvas).
  UiRect& Rect();

  // Screen pixels (bottom-left origin) to canvas units measured from the canvas centre, and back.
  glm::vec2 ScreenToCanvas(glm::vec2 rScreen);
  glm::vec2 CanvasToScreen(glm::vec2 rCanvas);

  // Brings the screen placement, every rect and every layout group of the active tree up to date.
  void Refresh();

  // The nearest canvas at or above rNode, or nullptr.
  static UiCanvas* Above(const SceneObject& rNode);

 protected:
  void OnCreated() override;

 private:
  friend class UiRect;

  void ApplyScreen();
  void RefreshNode(SceneObject& rNode, const UiBox& rParentBox, uint64_t rParentId);

  glm::vec2 mReference = kReferenceResolution;
  int mSortOrder = 0;
  float mScale = 1.0f;
  glm::vec2 mSize = kReferenceResolution;
  glm::vec2 mAppliedScreen{-1.0f};
  glm::vec2 mAppliedReference{-1.0f};
  UiRect* mRect = nullptr;
  World* mRegisteredWith = nullptr;
};

}  // namespace eng
