// The UI pointer event system: hit-testing and pointer events for every canvas of a World, headless.
//
// Hit test: the top-most raycast target under a screen point. Drawing order is sibling order depth
// first (a parent before its children, later siblings on top); canvases with a higher sort order are
// on top. Inactive objects and graphics whose raycast-target flag is off never catch; a scroll view
// clips its content to its own rect.
// Events (dispatched in frame step 1, right after input, one pointer at a time in arrival order):
//   down  -> the nearest object at or above the hit with a press listener (OnUiPointerDown);
//   up    -> that same object (OnUiPointerUp), wherever the pointer is released;
//   click -> on release, when the nearest object with a click listener at or above the released-over
//            widget is the one found at the down, and no drag of another object began in between;
//   drag  -> the nearest object at or above the pressed widget with a drag listener; it begins once the
//            pointer has moved kDragThreshold pixels from the press, moves with every move, ends at the
//            release. Every listener component of the chosen object gets the event.
// Listeners are interfaces a Component also derives from. The system is one of its World's systems
// (world_system.h), made when the first canvas is created; it keeps the World's list of live canvases,
// which the renderer draws too. The queries answer false without a canvas. Positions are screen
// pixels, origin bottom-left.
#pragma once

#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "engine/handle.h"
#include "engine/input.h"
#include "engine/world_system.h"

namespace eng {

class Component;
class SceneObject;
class UiCanvas;
class World;

struct UiPointerData {
  int pointerId = 0;
  glm::vec2 position{0.0f};       // now
  glm::vec2 pressPosition{0.0f};  // where the pointer went down
  glm::vec2 delta{0.0f};          // since the previous event of this pointer
  SceneObject* hit = nullptr;     // the raycast target under `position` (valid during the call only)
};

class UiPressListener {
 public:
  virtual ~UiPressListener() = default;
  virtual void OnUiPointerDown(const UiPointerData& rData) = 0;
  virtual void OnUiPointerUp(const UiPointerData& rData) = 0;
};

class UiClickListener {
 public:
  virtual ~UiClickListener() = default;
  virtual void OnUiClick(const UiPointerData& rData) = 0;
};

class UiDragListener {
 public:
  virtual ~UiDragListener() = default;
  virtual void OnUiDragBegin(const UiPointerData& rData) = 0;
  virtual void OnUiDrag(const UiPointerData& rData) = 0;
  virtual void OnUiDragEnd(const UiPointerData& rData) = 0;
};

class UiPointerSystem final : public WorldSystem {
 public:
  // Screen pixels a pressed pointer travels before a drag begins.
  static constexpr float kDragThreshold = 10.0f;

  explicit UiPointerSystem(World& rWorld);

  // The system of a World, or nullptr when it never had a canvas.
  static UiPointerSystem* Of(const World& rWorld);

  FrameStageMask Stages() const override { return StageBit(EFrameStage::Pointer); }
  void RunStage(EFrameStage rStage, float rDelta) override;

  // The top-most raycast target under the point, or nullptr. Uses the rects as they are: call
  // RefreshCanvases() first when the tree changed since the last frame's dispatch.
  SceneObject* HitTest(glm::vec2 rScreen) const;
  void RefreshCanvases();
  // Refreshes, then hit-tests.
  bool IsPointOverUi(glm::vec2 rScreen);

  // Runs this frame's pointer events of the World's input (the system's Pointer stage).
  void Dispatch();

  int CanvasCount() const { return static_cast<int>(mCanvases.size()); }
  // The live canvases, top-most first (higher sort order, then the later created).
  std::span<UiCanvas* const> Canvases() const { return mCanvases; }

 private:
  friend class UiCanvas;

  struct PointerState {
    int id = 0;
    bool down = false;
    bool dragging = false;
    bool clickAllowed = false;
    glm::vec2 pressPosition{0.0f};
    glm::vec2 lastPosition{0.0f};
    Ref<SceneObject> pressTarget;  // got the down, gets the up
    Ref<SceneObject> clickTarget;  // may get the click
    Ref<SceneObject> dragTarget;   // gets the drag once it begins
  };

  void AddCanvas(UiCanvas& rCanvas);
  void RemoveCanvas(UiCanvas& rCanvas);
  void SortCanvases();
  PointerState& StateOf(int rPointerId);
  SceneObject* HitForDispatch(glm::vec2 rScreen);
  void OnDown(PointerState& rState, glm::vec2 rPosition);
  void OnMove(PointerState& rState, glm::vec2 rPosition);
  void OnUp(PointerState& rState, glm::vec2 rPosition);
  UiPointerData MakeData(const PointerState& rState, glm::vec2 rPosition, SceneObject* rHit) const;

  // Calls rCall on every component of rTarget that is a TListener; components are collected first so
  // a listener that adds components does not disturb the walk.
  template <class TListener, class TCall>
  void Send(SceneObject* rTarget, TCall rCall);

  World& mWorld;
  std::vector<UiCanvas*> mCanvases;  // top-most first; a canvas removes itself when it dies
  std::vector<PointerState> mPointers;
  std::vector<Ref<Component>> mScratch;
  bool mListenersRan = false;  // since the last refresh during a dispatch
};

// "Is this over the UI": a raycast target of an active canvas under the point or pointer. The pointer
// is a touch id of this frame's touches, or 0 for the mouse when no such touch exists.
bool IsPointOverUi(World& rWorld, glm::vec2 rScreen);
bool IsPointerOverUi(World& rWorld, int rPointerId);
// The first touch of this frame (the game's gate for presses on a touch screen); false without touches.
bool IsFirstTouchOverUi(World& rWorld);

}  // namespace eng
