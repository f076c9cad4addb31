/*
 * Uploads sprite pixels as GL textures and hands the same texture out again for as long as the
 * sprite lives. A lookup goes by kind and sprite address, and a weak reference in the entry tells
 * whether the sprite at that address is still the one uploaded. Entries do not keep sprites alive,
 * so a dead one stays until its address is asked for again or the sweep finds it.
 */
#include "engine/render/texture_cache.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/render/mip_chain.h"
#include "engine/ui/ui_sprite.h"

namespace eng::render {
namespace {

// Leaves the new texture bound to GL_TEXTURE_2D on the active unit, so a cache miss in the middle
// of drawing changes the caller's binding.
GLuint Make(int rWidth, int rHeight, const uint8_t* rPixels, ETextureKind rKind) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (rKind == ETextureKind::Ui) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rWidth, rHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, rPixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, rWidth, rHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, rPixels);
    const std::vector<MipLevel> smaller = MakeMipChain(rWidth, rHeight, rPixels);
    // The chain holds only the reduced images, so its element 0 becomes GL level 1.
    for (size_t level = 0; level < smaller.size(); ++level) {
      glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level + 1), GL_SRGB8_ALPHA8, smaller[level].width,
                   smaller[level].height, 0, GL_RGBA, GL_UNSIGNED_BYTE, smaller[level].rgba.data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  return texture;
}

}  // namespace

TextureCache::TextureCache() {
  const uint8_t white[4] = {255, 255, 255, 255};
  mWhite = Make(1, 1, white, ETextureKind::Ui);
  // 32 x 32, white, alpha falling smoothly from the centre to nothing at the edge.
  constexpr int kSize = 32;
  std::vector<uint8_t> disc(kSize * kSize * 4, 255);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // Pixel centres are mapped to -1..1: column 0 gives -0.96875 and column 16 gives 0.03125.
      const float dx = (static_cast<float>(x) + 0.5f) / kSize * 2.0f - 1.0f;
      const float dy = (static_cast<float>(y) + 0.5f) / kSize * 2.0f - 1.0f;
      const float falloff = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
      // Smoothstep of the falloff, 3f^2 - 2f^3: halfway out f is 0.5 and alpha 128; in the corners
      // the distance passes 1 and f is held at 0.
      disc[static_cast<size_t>((y * kSize + x) * 4 + 3)] = static_cast<uint8_t>(std::lround(255.0f * falloff * falloff * (3.0f - 2.0f * falloff)));
    }
  }
  mSoftDisc = Make(kSize, kSize, disc.data(), ETextureKind::Scene);
}

TextureCache::~TextureCache() {
  for (auto& entries : mEntries) {
    for (auto& [key, entry] : entries) glDeleteTextures(1, &entry.texture);
  }
  glDeleteTextures(1, &mWhite);
  glDeleteTextures(1, &mSoftDisc);
}

GLuint TextureCache::Get(const std::shared_ptr<const Sprite>& rSprite, ETextureKind rKind) {
  if (!rSprite || rSprite->Width() <= 0 || rSprite->Height() <= 0) return mWhite;
  Entry& entry = mEntries[static_cast<int>(rKind)][rSprite.get()];
  // An expired reference locks to null, which never equals the non-null sprite asked for, so a new
  // sprite at an old address is uploaded afresh.
  if (entry.texture != 0 && entry.sprite.lock() == rSprite) return entry.texture;
  if (entry.texture != 0) glDeleteTextures(1, &entry.texture);  // an old sprite at a reused address
  entry.sprite = rSprite;
  entry.texture = Make(rSprite->Width(), rSprite->Height(), rSprite->Pixels().data(), rKind);
  return entry.texture;
}

// A texture name obtained earlier from Get is invalid after this if its sprite has died.
void TextureCache::DropUnused() {
  for (auto& entries : mEntries) {
    for (auto it = entries.begin(); it != entries.end();) {
      if (it->second.sprite.expired()) {
        glDeleteTextures(1, &it->second.texture);
        it = entries.erase(it);
      } else {
        ++it;
      }
    }
  }
}

}  // namespace eng::render
