/*
 * Keeps a sprite in its World's render list from creation to destruction, and derives the quad's
 * size and material from the current fields on request.
 */
#include "engine/scene3d/sprite_renderer.h"

#include "engine/render_list/render_list.h"
#include "engine/world.h"

namespace eng {

SpriteRenderer::~SpriteRenderer() {
  // Null if OnCreated never ran.
  if (mList != nullptr) mList->Remove(*this);
}

void SpriteRenderer::OnCreated() {
  mList = &RenderList::Of(GetWorld());
  mList->Add(*this);
}

glm::vec2 SpriteRenderer::WorldSize() const {
  if (mSprite == nullptr) return glm::vec2(0.0f);
  // Both sides must be positive: (2, 0) falls back to pixels.
  if (size.x > 0.0f && size.y > 0.0f) return size;
  return mSprite->PixelSize() / (pixelsPerUnit > 0.0f ? pixelsPerUnit : 100.0f);
}

const Material& SpriteRenderer::DrawMaterial() {
  mMaterial.texture = mSprite;
  mMaterial.baseColor = color;
  mMaterial.blend = EBlendMode::AlphaBlend;
  mMaterial.doubleSided = true;
  mMaterial.unlit = true;
  return mMaterial;
}

}  // namespace eng
