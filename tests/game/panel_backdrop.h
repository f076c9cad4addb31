// What the UI draws under a point, worked out headless from the images themselves: each image's mesh
// (simple, sliced or filled, as the renderer gets it), its sprite's pixel there and its colour, laid
// over one another in drawing order (sibling order depth first, as ui_pointer.h describes). Panel
// tests use it to check a caption against what lies under it without a window: where the caption's
// letters are, what the images drawn before it show, over the scene behind the UI (taken as black and
// as white, since a 3D scene can be either).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/ui/ui.h"

namespace gametest {

// The colours one image draws: its mesh and the way from the screen into its local space, made once
// so that many points can be asked. The image must not change while the sampler is in use.
class ImageSampler {
 public:
  explicit ImageSampler(const eng::UiImage& rImage) : mImage(rImage) {
    rImage.BuildMesh(mMesh);
    const glm::mat4 toScreen = rImage.Owner().GetTransform().LocalToWorld();
    mFlat = std::abs(glm::determinant(toScreen)) < 1e-12f;  // scaled flat: draws nothing
    if (!mFlat) mToLocal = glm::inverse(toScreen);
  }

  // The colour (straight RGBA, 0..1) the image draws at a screen point (pixels, origin bottom-left),
  // or transparent where it draws nothing.
  glm::vec4 At(glm::vec2 rScreen) const {
    if (mFlat) return glm::vec4(0.0f);
    const glm::vec2 local = glm::vec2(mToLocal * glm::vec4(rScreen, 0.0f, 1.0f));
    auto cross = [](glm::vec2 rA, glm::vec2 rB) { return rA.x * rB.y - rA.y * rB.x; };
    for (size_t i = 0; i + 2 < mMesh.indices.size(); i += 3) {
      const eng::UiVertex& a = mMesh.vertices[mMesh.indices[i]];
      const eng::UiVertex& b = mMesh.vertices[mMesh.indices[i + 1]];
      const eng::UiVertex& c = mMesh.vertices[mMesh.indices[i + 2]];
      const float area = cross(b.position - a.position, c.position - a.position);
      if (std::abs(area) < 1e-9f) continue;
      const float wb = cross(local - a.position, c.position - a.position) / area;
      const float wc = cross(b.position - a.position, local - a.position) / area;
      const float wa = 1.0f - wb - wc;
      if (wa < -1e-4f || wb < -1e-4f || wc < -1e-4f) continue;
      const glm::vec2 uv = a.uv * wa + b.uv * wb + c.uv * wc;
      const glm::vec4 tint = a.color * wa + b.color * wb + c.color * wc;
      const std::shared_ptr<const eng::Sprite>& sprite = mImage.GetSprite();
      if (sprite == nullptr) return tint;
      // uv (0, 0) is the sprite's bottom-left; its pixels run from the top row.
      const int x = std::clamp(static_cast<int>(uv.x * static_cast<float>(sprite->Width())), 0, sprite->Width() - 1);
      const int y = std::clamp(static_cast<int>((1.0f - uv.y) * static_cast<float>(sprite->Height())), 0, sprite->Height() - 1);
      return sprite->PixelAt(x, y) * tint;
    }
    return glm::vec4(0.0f);
  }

 private:
  const eng::UiImage& mImage;
  eng::UiMesh mMesh;
  glm::mat4 mToLocal{1.0f};
  bool mFlat = false;
};

inline glm::vec4 ImageColourAt(const eng::UiImage& rImage, glm::vec2 rScreen) { return ImageSampler(rImage).At(rScreen); }

// Every active node below rRoot in drawing order.
inline void DrawingOrder(const eng::SceneObject& rRoot, std::vector<const eng::SceneObject*>& rOut) {
  if (!rRoot.ActiveInHierarchy()) return;
  rOut.push_back(&rRoot);
  for (const auto& child : rRoot.Children()) DrawingOrder(*child, rOut);
}

// What lies under rText at a screen point: the images drawn before it over rBehind. None when an
// image drawn after the text (not one of its own children) draws over the point: the text lies
// under that image there.
inline std::optional<glm::vec3> UnderText(const std::vector<const eng::SceneObject*>& rOrder, const eng::SceneObject& rText,
                                          glm::vec2 rScreen, glm::vec3 rBehind) {
  glm::vec3 under = rBehind;
  bool after = false;
  for (const eng::SceneObject* node : rOrder) {
    if (node == &rText) {
      after = true;
      continue;
    }
    const eng::UiImage* image = node->GetComponent<eng::UiImage>();
    if (image == nullptr) continue;
    const glm::vec4 colour = ImageColourAt(*image, rScreen);
    if (colour.a <= 0.0f) continue;
    if (after && !node->IsDescendantOf(rText)) return std::nullopt;
    if (!after) under = glm::vec3(colour) * colour.a + under * (1.0f - colour.a);
  }
  return under;
}

// Points over where a text's letters are: a grid over the line its characters fill (a rough width of
// 0.6 font sizes a character, placed by the text's alignment) and the middle of its height (where
// letters are, not the space above or below them).
inline std::vector<glm::vec2> InkPoints(const eng::UiText& rText) {
  const eng::UiBox box = eng::UiRect::Of(rText.Owner())->ScreenBox();
  const eng::UiRect& rect = *eng::UiRect::Of(rText.Owner());
  const float pixelsPerUnit = rect.RectSize().x > 0.0f ? box.size.x / rect.RectSize().x : 0.0f;
  const float width = std::min(box.size.x, 0.6f * static_cast<float>(rText.FontSize()) * static_cast<float>(rText.Text().size()) * pixelsPerUnit);
  const float height = std::min(box.size.y, 0.7f * static_cast<float>(rText.FontSize()) * pixelsPerUnit);
  // As the renderer places a line: the free space split by the alignment (y counted from the top).
  const glm::vec2 align = eng::AlignFactors(rText.Alignment());
  const float left = box.min.x + align.x * (box.size.x - width);
  const float bottom = box.min.y + (1.0f - align.y) * (box.size.y - height);
  std::vector<glm::vec2> points;
  for (const float across : {0.1f, 0.3f, 0.5f, 0.7f, 0.9f}) {
    for (const float up : {0.25f, 0.5f, 0.75f}) points.emplace_back(left + across * width, bottom + up * height);
  }
  return points;
}

}  // namespace gametest
