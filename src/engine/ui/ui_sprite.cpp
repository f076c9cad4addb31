/*
 * Holds decoded pixels and a slicing border, checking pixel coordinates on reads and the border
 * before storing it.
 */
#include "engine/ui/ui_sprite.h"

#include "engine/ui/ui_format.h"

namespace eng {

// The pixel vector must hold width * height * 4 bytes; PixelAt indexes it on that basis.
Sprite::Sprite(std::string rPath, int rWidth, int rHeight, std::vector<uint8_t> rPixels)
    : mPath(std::move(rPath)), mWidth(rWidth), mHeight(rHeight), mPixels(std::move(rPixels)) {}

glm::vec4 Sprite::PixelAt(int rX, int rY) const {
  if (rX < 0 || rY < 0 || rX >= mWidth || rY >= mHeight) return glm::vec4(0.0f);
  // In a sprite 10 wide, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
  const size_t offset = (static_cast<size_t>(rY) * static_cast<size_t>(mWidth) + static_cast<size_t>(rX)) * 4;
  return glm::vec4(mPixels[offset], mPixels[offset + 1], mPixels[offset + 2], mPixels[offset + 3]) / 255.0f;
}

std::optional<std::string> Sprite::CheckBorder(glm::vec4 rBorder, glm::vec2 rPixelSize) {
  if (rBorder.x < 0.0f || rBorder.y < 0.0f || rBorder.z < 0.0f || rBorder.w < 0.0f) {
    return "border " + FormatVec(rBorder) + " has a negative side";
  }
  // Borders may meet exactly: 5 + 5 fits a width of 10, 6 + 5 does not.
  if (rBorder.x + rBorder.z > rPixelSize.x || rBorder.y + rBorder.w > rPixelSize.y) {
    return "border " + FormatVec(rBorder) + " is wider than the sprite " + FormatVec(rPixelSize);
  }
  return std::nullopt;
}

std::optional<std::string> Sprite::SetBorder(glm::vec4 rBorder) {
  if (auto problem = CheckBorder(rBorder, PixelSize())) return problem;
  mBorder = rBorder;
  return std::nullopt;
}

}  // namespace eng
