// A sprite in the 3D world (the thought bubble, the outfit a client shows): a textured quad in its
// object's xy plane, centred on it, seen the right way round from the side its forward points away
// from (a camera with the object's rotation reads it like a page). With `faceCamera` it turns to lie
// parallel to the screen, facing the camera whatever the object's rotation (its position and scale
// still apply). Its size in world units is `size`, or, when that is zero, the sprite's pixels over
// `pixelsPerUnit`; the object's scale multiplies it. Drawn unlit and alpha-blended with its colour,
// from both sides, back to front among the blended objects. Without a sprite it draws nothing.
// The sprite renderer registers with its World's render list while it lives.
#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/scene3d/material.h"

namespace eng {

class RenderList;

class SpriteRenderer final : public Component {
 public:
  bool enabled = true;
  glm::vec4 color{1.0f};
  glm::vec2 size{0.0f};
  float pixelsPerUnit = 100.0f;
  bool faceCamera = false;

  ~SpriteRenderer() override;

  const std::shared_ptr<const Sprite>& GetSprite() const { return mSprite; }
  void SetSprite(std::shared_ptr<const Sprite> rSprite) { mSprite = std::move(rSprite); }
  // Set by a document whose sprite could not be loaded: drawn as the magenta placeholder.
  void SetSpriteMissing() { mSprite = PlaceholderTexture(); }

  // The quad's world size before the object's scale; zero without a sprite.
  glm::vec2 WorldSize() const;
  // The material it is drawn with this frame (its sprite and colour); the render list refreshes it.
  const Material& DrawMaterial();

 protected:
  void OnCreated() override;

 private:
  std::shared_ptr<const Sprite> mSprite;
  Material mMaterial;
  RenderList* mList = nullptr;
};

}  // namespace eng
