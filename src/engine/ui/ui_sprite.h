// Sprites: PNG images for UI graphics. A sprite knows its pixel size, its RGBA8 pixels (top row first,
// as decoded, kept for the renderer to upload) and an optional border in pixels (left, bottom, right,
// top) that splits it into nine slices: corners keep their pixel size, edges and centre stretch.
// One canvas unit shows one sprite pixel. Sprites are shared (std::shared_ptr<const Sprite>): the
// resources store keeps one per path and images hold it while they show it.
// Sprites load through the resources store as the asset kind "sprite" (registered by
// RegisterUiComponents): "Sprites/UI/Coin" is <assets>/Sprites/UI/Coin.png, under the store's path rules,
// and its border comes from the slicing file beside it, Sprites/UI/Coin.sprite.json, when there is
// one (ui_sprite_slicing.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace eng {

class Sprite {
 public:
  Sprite(std::string rPath, int rWidth, int rHeight, std::vector<uint8_t> rPixels);

  const std::string& Path() const { return mPath; }
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  glm::vec2 PixelSize() const { return {static_cast<float>(mWidth), static_cast<float>(mHeight)}; }
  std::span<const uint8_t> Pixels() const { return mPixels; }
  // The RGBA of one pixel, 0..1; (0, 0) is the top-left pixel.
  glm::vec4 PixelAt(int rX, int rY) const;

  glm::vec4 Border() const { return mBorder; }
  // Non-negative, and the two borders of an axis together no wider than the sprite; otherwise the
  // reason is returned and nothing changes.
  std::optional<std::string> SetBorder(glm::vec4 rBorder);
  static std::optional<std::string> CheckBorder(glm::vec4 rBorder, glm::vec2 rPixelSize);

 private:
  std::string mPath;
  int mWidth;
  int mHeight;
  std::vector<uint8_t> mPixels;
  glm::vec4 mBorder{0.0f};
};

// The largest width or height a sprite may have: 4096 x 4096 RGBA is 64 MB, more than any of the
// game's images needs and what every GPU it runs on can hold as one texture.
constexpr int kMaxSpriteSide = 4096;
// The largest PNG file read: the largest sprite holds 64 MB of pixels before compression, and a PNG
// compresses; a larger file carries something other than the picture.
constexpr uint64_t kMaxSpriteFileBytes = uint64_t{64} << 20;

// Decodes PNG bytes into a sprite named rPath. On failure: nullptr, and rError holds the reason. A
// PNG whose header says it is wider or taller than kMaxSpriteSide is refused before it is decoded.
std::shared_ptr<Sprite> DecodeSpritePng(std::span<const uint8_t> rBytes, std::string rPath, std::string& rError);

}  // namespace eng
