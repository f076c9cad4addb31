// The input model the game reads each frame: the primary pointer (mouse button 0 or the first touch),
// its position, presses that began or ended this frame, and the list of touches. Positions are screen
// pixels with the origin at the bottom-left corner and y up (the platform converts). The platform
// feeds raw events before the frame; Input turns them into this frame's state.
#pragma once

#include <span>
#include <vector>

#include <glm/vec2.hpp>

namespace eng {

enum class EPointerEvent { Down, Up, Move };

struct PointerEvent {
  EPointerEvent kind = EPointerEvent::Move;
  glm::vec2 position{0.0f};
  int pointerId = 0;  // 0 is the mouse or the first finger
  bool isTouch = false;
};

enum class ETouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
  int id = 0;
  ETouchPhase phase = ETouchPhase::Began;
  glm::vec2 position{0.0f};
};

class Input {
 public:
  // Applies this frame's events in order; called first thing in the frame.
  void BeginFrame(std::span<const PointerEvent> rEvents);

  // The primary pointer went down (a touch began or the main mouse button was pressed) this frame.
  bool PointerDownThisFrame() const { return mDownThisFrame; }
  bool PointerUpThisFrame() const { return mUpThisFrame; }
  bool PointerHeld() const { return mHeld; }
  glm::vec2 PointerPosition() const { return mPosition; }
  glm::vec2 PointerDelta() const { return mPosition - mPreviousPosition; }
  std::span<const Touch> Touches() const { return mTouches; }
  int TouchCount() const { return static_cast<int>(mTouches.size()); }
  // The events of this frame in arrival order (the UI pointer system replays them).
  std::span<const PointerEvent> FrameEvents() const { return mEvents; }

 private:
  std::vector<PointerEvent> mEvents;
  std::vector<Touch> mTouches;
  glm::vec2 mPosition{0.0f};
  glm::vec2 mPreviousPosition{0.0f};
  bool mDownThisFrame = false;
  bool mUpThisFrame = false;
  bool mHeld = false;
};

}  // namespace eng
