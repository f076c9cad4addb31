/*
 * Resolves an image's border and guards changes to its border and fill. Refused values are logged
 * with the owner's path and leave the old state, while a method change repairs the origin, so the
 * stored pair always suits.
 */
#include "engine/ui/ui_image.h"

#include <cmath>

#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/ui/ui_format.h"

namespace eng {

glm::vec4 UiImage::Border() const {
  if (mBorder) return *mBorder;
  return mSprite ? mSprite->Border() : glm::vec4(0.0f);
}

bool UiImage::SetBorder(glm::vec4 rBorder) {
  const glm::vec2 limit = mSprite ? mSprite->PixelSize() : glm::vec2(INFINITY);
  if (auto problem = Sprite::CheckBorder(rBorder, limit)) {
    Log::Error("image '" + Owner().Path() + "': " + *problem, &Owner());
    return false;
  }
  mBorder = rBorder;
  return true;
}

bool UiImage::SetFillAmount(float rAmount) {
  // Tested before clamping, because both comparisons below are false for NaN and would let it
  // through.
  if (std::isnan(rAmount)) {
    Log::Error("image '" + Owner().Path() + "': fill amount is not a number", &Owner());
    return false;
  }
  mFillAmount = rAmount < 0.0f ? 0.0f : (rAmount > 1.0f ? 1.0f : rAmount);
  return true;
}

bool UiImage::OriginSuits(EFillMethod rMethod, EFillOrigin rOrigin) {
  switch (rMethod) {
    case EFillMethod::Horizontal:
      return rOrigin == EFillOrigin::Left || rOrigin == EFillOrigin::Right;
    case EFillMethod::Vertical:
      return rOrigin == EFillOrigin::Bottom || rOrigin == EFillOrigin::Top;
    case EFillMethod::Radial:
      return true;
  }
  return false;
}

void UiImage::SetFillMethod(EFillMethod rMethod) {
  mFillMethod = rMethod;
  // Going from Radial with Top to Horizontal gives Left, while going to Vertical keeps Top.
  // Callers setting both must therefore set the origin second.
  if (!OriginSuits(rMethod, mFillOrigin)) mFillOrigin = rMethod == EFillMethod::Horizontal ? EFillOrigin::Left : EFillOrigin::Bottom;
}

bool UiImage::SetFillOrigin(EFillOrigin rOrigin) {
  if (!OriginSuits(mFillMethod, rOrigin)) {
    Log::Error("image '" + Owner().Path() + "': that fill origin does not suit the fill method", &Owner());
    return false;
  }
  mFillOrigin = rOrigin;
  return true;
}

}  // namespace eng
