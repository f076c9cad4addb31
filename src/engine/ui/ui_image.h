// An image widget: a sprite (or, without one, a plain rectangle of its colour) drawn over its rect.
//   simple  the sprite stretched over the rect;
//   sliced  nine slices by the border (the image's own border, else the sprite's): corners keep their
//           size in canvas units (one unit per sprite pixel, shrunk evenly when the rect is too small),
//           edges and centre stretch;
//   filled  only a share of the rect, `fillAmount` 0..1: horizontal (from the left or right edge),
//           vertical (from the bottom or top edge) or radial (a sweep around the centre starting at the
//           bottom, right, top or left edge's middle, clockwise or not).
// The material (shader name and named properties) is the image's own. BuildMesh writes the geometry a
// renderer draws: positions in the rect's local space (canvas units; LocalToWorld takes them to screen
// pixels), uv with (0, 0) at the sprite's bottom-left, the image colour on every vertex.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/ui_graphic.h"
#include "engine/ui/ui_material.h"
#include "engine/ui/ui_sprite.h"

namespace eng {

enum class EImageType { Simple, Sliced, Filled };
enum class EFillMethod { Horizontal, Vertical, Radial };
// Horizontal fills start at Left or Right, vertical at Bottom or Top, radial at any of the four.
enum class EFillOrigin { Left, Right, Bottom, Top };

struct UiVertex {
  glm::vec2 position{0.0f};
  glm::vec2 uv{0.0f};
  glm::vec4 color{1.0f};
};

struct UiMesh {
  std::vector<UiVertex> vertices;
  std::vector<uint32_t> indices;  // triangles
  void Clear() {
    vertices.clear();
    indices.clear();
  }
};

class UiImage final : public UiGraphic {
 public:
  const std::shared_ptr<const Sprite>& GetSprite() const { return mSprite; }
  void SetSprite(std::shared_ptr<const Sprite> rSprite) { mSprite = std::move(rSprite); }

  EImageType Type() const { return mType; }
  void SetType(EImageType rType) { mType = rType; }
  // The image's own border when set, else the sprite's, else zero (pixels: left, bottom, right, top).
  glm::vec4 Border() const;
  // The image's own border, if it has one.
  const std::optional<glm::vec4>& OwnBorder() const { return mBorder; }
  // Refused (error logged, false) when negative or, with a sprite, wider than the sprite.
  bool SetBorder(glm::vec4 rBorder);

  float FillAmount() const { return mFillAmount; }
  // Clamped to 0..1; a value that is not a number is refused with an error.
  bool SetFillAmount(float rAmount);
  EFillMethod FillMethod() const { return mFillMethod; }
  EFillOrigin FillOrigin() const { return mFillOrigin; }
  // The origin must suit the method (see EFillOrigin); a method change resets an unsuitable origin to
  // the method's first one.
  void SetFillMethod(EFillMethod rMethod);
  bool SetFillOrigin(EFillOrigin rOrigin);
  bool FillClockwise() const { return mFillClockwise; }
  void SetFillClockwise(bool rClockwise) { mFillClockwise = rClockwise; }
  static bool OriginSuits(EFillMethod rMethod, EFillOrigin rOrigin);

  UiMaterial& Material() { return mMaterial; }
  const UiMaterial& Material() const { return mMaterial; }

  // Replaces rOut's contents with this image's triangles (none when the fill amount is 0). Needs a rect
  // on the same object; without one the mesh is empty.
  void BuildMesh(UiMesh& rOut) const;

 private:
  std::shared_ptr<const Sprite> mSprite;
  EImageType mType = EImageType::Simple;
  std::optional<glm::vec4> mBorder;
  float mFillAmount = 1.0f;
  EFillMethod mFillMethod = EFillMethod::Radial;
  EFillOrigin mFillOrigin = EFillOrigin::Bottom;
  bool mFillClockwise = true;
  UiMaterial mMaterial;
};

}  // namespace eng
