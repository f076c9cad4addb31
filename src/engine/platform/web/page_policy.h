// What the browser page does with its sizes, its pointers and its clock, as pure functions the web
// driver follows (and desktop tests check without a browser):
//   canvas     the drawing buffer is the canvas's CSS size times the device pixel ratio, in whole
//              pixels, at least 1x1: the engine's screen is physical pixels on a phone as on a desktop.
//   pointers   the browser reports CSS pixels from the canvas's top-left; the engine wants buffer
//              pixels with the origin bottom-left, y up (the same points a desktop window reports).
//   fingers    each touch identifier gets the lowest pointer id no other finger holds while it is down,
//              so the first finger is 0, as the mouse is, and ids stay small whatever the browser's are.
//   clock      a frame's delta is the time between two frame callbacks in seconds; the first frame, and
//              the first after the page was hidden, has none (the hidden time is not a frame), and a
//              clock that went backwards counts as no time.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

namespace eng::web {

struct BufferSize {
  int width = 1;
  int height = 1;
};

// The canvas buffer for a canvas of rCssWidth x rCssHeight CSS pixels at rPixelRatio buffer pixels
// per CSS pixel (a ratio that is not positive counts as 1).
BufferSize BufferForCss(double rCssWidth, double rCssHeight, double rPixelRatio);

// A point at (rCssX, rCssY) CSS pixels from the canvas's top-left, in buffer pixels from its
// bottom-left. Uses the actual ratio of buffer to CSS size on each axis (they differ from the pixel
// ratio by the rounding to whole pixels).
glm::vec2 CssToEngine(double rCssX, double rCssY, double rCssWidth, double rCssHeight, BufferSize rBuffer);

class FingerSlots {
 public:
  // The pointer id of a finger that just touched down (a finger already down keeps its id).
  int Claim(int64_t rIdentifier);
  // The pointer id of a finger that is down, or -1.
  int Find(int64_t rIdentifier) const;
  // Frees the finger's id (nothing when it is not down); returns the id it had, or -1.
  int Release(int64_t rIdentifier);
  int Down() const;

 private:
  std::vector<int64_t> mSlots;  // identifier per pointer id
  std::vector<bool> mUsed;
};

class FrameClock {
 public:
  // The delta of a frame whose callback came at rMilliseconds (the browser's frame timestamp).
  float Tick(double rMilliseconds);
  // The next frame starts afresh (after the page was hidden).
  void Restart() { mHasLast = false; }

 private:
  double mLast = 0.0;
  bool mHasLast = false;
};

}  // namespace eng::web
