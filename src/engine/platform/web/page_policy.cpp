/*
 * Turns CSS sizes and points into buffer pixels, gives fingers small ids and measures time between
 * frames. CssToEngine scales by the size BufferForCss chose, so box and buffer must belong
 * together. FingerSlots and FrameClock carry state from call to call.
 */
#include "engine/platform/web/page_policy.h"

#include <algorithm>
#include <cmath>

namespace eng::web {

BufferSize BufferForCss(double rCssWidth, double rCssHeight, double rPixelRatio) {
  const double ratio = rPixelRatio > 0.0 && std::isfinite(rPixelRatio) ? rPixelRatio : 1.0;
  const auto side = [ratio](double rCss) {
    // NaN must not reach the cast, since clamp lets it through. 390.4 CSS pixels at ratio 2 give
    // 780.8, so 781.
    const double pixels = std::isfinite(rCss) ? std::round(rCss * ratio) : 1.0;
    // A drawing buffer far past any screen would fail to allocate; the browser caps it lower anyway.
    return static_cast<int>(std::clamp(pixels, 1.0, 16384.0));
  };
  return {side(rCssWidth), side(rCssHeight)};
}

glm::vec2 CssToEngine(double rCssX, double rCssY, double rCssWidth, double rCssHeight, BufferSize rBuffer) {
  const double scaleX = rCssWidth > 0.0 ? rBuffer.width / rCssWidth : 1.0;
  const double scaleY = rCssHeight > 0.0 ? rBuffer.height / rCssHeight : 1.0;
  return {static_cast<float>(rCssX * scaleX), static_cast<float>(rBuffer.height - rCssY * scaleY)};
}

int FingerSlots::Claim(int64_t rIdentifier) {
  if (const int held = Find(rIdentifier); held >= 0) return held;
  const auto free = std::find(mUsed.begin(), mUsed.end(), false);
  // Taken before push_back, which may invalidate the iterators. With no free entry it equals the
  // old size, the new entry's index.
  const auto slot = static_cast<size_t>(free - mUsed.begin());
  if (free == mUsed.end()) {
    mUsed.push_back(true);
    mSlots.push_back(rIdentifier);
  } else {
    mUsed[slot] = true;
    mSlots[slot] = rIdentifier;
  }
  return static_cast<int>(slot);
}

int FingerSlots::Find(int64_t rIdentifier) const {
  for (size_t slot = 0; slot < mSlots.size(); ++slot) {
    if (mUsed[slot] && mSlots[slot] == rIdentifier) return static_cast<int>(slot);
  }
  return -1;
}

int FingerSlots::Release(int64_t rIdentifier) {
  const int slot = Find(rIdentifier);
  if (slot >= 0) mUsed[static_cast<size_t>(slot)] = false;
  return slot;
}

int FingerSlots::Down() const { return static_cast<int>(std::count(mUsed.begin(), mUsed.end(), true)); }

float FrameClock::Tick(double rMilliseconds) {
  const bool first = !mHasLast;
  const double delta = first ? 0.0 : (rMilliseconds - mLast) / 1000.0;
  mLast = rMilliseconds;
  mHasLast = true;
  // NaN fails the comparison too, so it gives 0 like a backward step.
  return delta > 0.0 && std::isfinite(delta) ? static_cast<float>(delta) : 0.0f;
}

}  // namespace eng::web
