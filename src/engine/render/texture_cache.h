// GL textures made from sprites, one per sprite and kind, dropped once nobody else holds the sprite.
// UI textures keep the sprite's bytes as they are (the UI blends authored sRGB values directly); scene
// textures are sRGB textures with mipmaps (mip_chain.h) that repeat, so lighting reads linear texels and a cloth
// pattern tiles. Internal to the renderer; needs the current context.
#pragma once

#include <epoxy/gl.h>

#include <memory>
#include <unordered_map>

namespace eng {
class Sprite;
}

namespace eng::render {

enum class ETextureKind { Ui, Scene };

class TextureCache {
 public:
  TextureCache();
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // The sprite's texture of that kind; the white texture without a sprite.
  GLuint Get(const std::shared_ptr<const Sprite>& rSprite, ETextureKind rKind);
  GLuint White() const { return mWhite; }
  // A soft round spot, for particles without a texture of their own.
  GLuint SoftDisc() const { return mSoftDisc; }
  // Frees textures whose sprite nobody holds any more.
  void DropUnused();

 private:
  struct Entry {
    std::weak_ptr<const Sprite> sprite;
    GLuint texture = 0;
  };
  std::unordered_map<const Sprite*, Entry> mEntries[2];
  GLuint mWhite = 0;
  GLuint mSoftDisc = 0;
};

}  // namespace eng::render
