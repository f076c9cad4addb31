// Geometry of an image: simple quads, nine slices, and the three fills.
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/scene_object.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"

namespace eng {
namespace {

constexpr float kTwoPi = 6.28318530718f;

// Appends to a mesh it only refers to, giving each vertex the same colour. Vertex returns the new
// vertex's index, which Triangle takes.
struct MeshWriter {
  UiMesh& mesh;
  glm::vec4 color;

  uint32_t Vertex(glm::vec2 rPosition, glm::vec2 rUv) {
    mesh.vertices.push_back({rPosition, rUv, color});
    return static_cast<uint32_t>(mesh.vertices.size() - 1);
  }
  void Triangle(uint32_t rA, uint32_t rB, uint32_t rC) {
    mesh.indices.push_back(rA);
    mesh.indices.push_back(rB);
    mesh.indices.push_back(rC);
  }
  // A quad from two corners in position and uv.
  void Quad(glm::vec2 rLow, glm::vec2 rHigh, glm::vec2 rUvLow, glm::vec2 rUvHigh) {
    // Drops empty or inverted quads, so a slice with a zero border or a squeezed-out centre adds
    // no vertices.
    if (rHigh.x <= rLow.x || rHigh.y <= rLow.y) return;
    const uint32_t a = Vertex(rLow, rUvLow);
    const uint32_t b = Vertex({rHigh.x, rLow.y}, {rUvHigh.x, rUvLow.y});
    const uint32_t c = Vertex(rHigh, rUvHigh);
    const uint32_t d = Vertex({rLow.x, rHigh.y}, {rUvLow.x, rUvHigh.y});
    // Both triangles run counter-clockwise with y up, the winding the radial fill keeps too.
    Triangle(a, b, c);
    Triangle(a, c, d);
  }
};

// The lower bound on the size avoids a division by zero on a flat box.
glm::vec2 UvOf(const UiBox& rBox, glm::vec2 rPoint) { return (rPoint - rBox.min) / glm::max(rBox.size, glm::vec2(1e-6f)); }

void BuildSliced(MeshWriter& rWriter, const UiBox& rBox, glm::vec4 rBorder, glm::vec2 rSpriteSize) {
  // Borders in canvas units (one per sprite pixel), shrunk evenly on an axis that cannot hold both.
  glm::vec2 low(rBorder.x, rBorder.y);
  glm::vec2 high(rBorder.z, rBorder.w);
  for (int axis = 0; axis < 2; ++axis) {
    // Each axis shrinks by itself. For a width of 30 with borders 20 and 40, the sum is 60 and the
    // factor 0.5, giving 10 and 20; the centre column has no width left.
    const float both = low[axis] + high[axis];
    if (both > rBox.size[axis] && both > 0.0f) {
      const float shrink = rBox.size[axis] / both;
      low[axis] *= shrink;
      high[axis] *= shrink;
    }
  }
  const std::array<float, 4> xs = {rBox.min.x, rBox.min.x + low.x, rBox.Max().x - high.x, rBox.Max().x};
  const std::array<float, 4> ys = {rBox.min.y, rBox.min.y + low.y, rBox.Max().y - high.y, rBox.Max().y};
  // The uv cuts use the unshrunk border, so a corner in a tight rect is scaled down, not cropped.
  // With a 64 pixel wide sprite and 16 on both sides, the cuts lie at 0.25 and 0.75.
  const std::array<float, 4> us = {0.0f, rBorder.x / rSpriteSize.x, 1.0f - rBorder.z / rSpriteSize.x, 1.0f};
  const std::array<float, 4> vs = {0.0f, rBorder.y / rSpriteSize.y, 1.0f - rBorder.w / rSpriteSize.y, 1.0f};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      rWriter.Quad({xs[column], ys[row]}, {xs[column + 1], ys[row + 1]}, {us[column], vs[row]}, {us[column + 1], vs[row + 1]});
    }
  }
}

// Cuts position and uv by the same share, so the sprite is cropped rather than squeezed. A box
// from x 0 to 200 filled 0.25 from the high end covers 150 to 200 with u from 0.75 to 1.
void BuildLinearFill(MeshWriter& rWriter, const UiBox& rBox, int rAxis, bool rFromHighEnd, float rAmount) {
  glm::vec2 low = rBox.min;
  glm::vec2 high = rBox.Max();
  glm::vec2 uvLow(0.0f);
  glm::vec2 uvHigh(1.0f);
  if (rFromHighEnd) {
    low[rAxis] = high[rAxis] - rBox.size[rAxis] * rAmount;
    uvLow[rAxis] = 1.0f - rAmount;
  } else {
    high[rAxis] = low[rAxis] + rBox.size[rAxis] * rAmount;
    uvHigh[rAxis] = rAmount;
  }
  rWriter.Quad(low, high, uvLow, uvHigh);
}

// Where a ray from the box centre along rDirection leaves the box.
glm::vec2 BoundaryPoint(const UiBox& rBox, glm::vec2 rDirection) {
  const glm::vec2 half = rBox.size * 0.5f;
  float reach = INFINITY;
  for (int axis = 0; axis < 2; ++axis) {
    // The nearer edge decides. With half size (50, 20) and direction (0.6, 0.8) the reaches are
    // 83.3 and 25, so the ray leaves through the top at offset (15, 20). An axis the ray barely
    // moves along is skipped to avoid dividing by zero; a unit direction always leaves the other
    // one.
    if (std::abs(rDirection[axis]) > 1e-7f) reach = std::min(reach, half[axis] / std::abs(rDirection[axis]));
  }
  return rBox.Center() + rDirection * reach;
}

// A sweep of rAmount * 360 degrees around the centre, starting at the middle of the origin edge: the
// polygon is the centre, the start point, the corners passed, and the end point, drawn as a fan.
void BuildRadialFill(MeshWriter& rWriter, const UiBox& rBox, EFillOrigin rOrigin, bool rClockwise, float rAmount) {
  float startAngle = 0.0f;  // maths angle, counter-clockwise from +x
  switch (rOrigin) {
    case EFillOrigin::Right: startAngle = 0.0f; break;
    case EFillOrigin::Top: startAngle = kTwoPi * 0.25f; break;
    case EFillOrigin::Left: startAngle = kTwoPi * 0.5f; break;
    case EFillOrigin::Bottom: startAngle = kTwoPi * 0.75f; break;
  }
  // With y up, turning clockwise lowers the angle; the sign lets sweep distances stay positive
  // either way.
  const float sign = rClockwise ? -1.0f : 1.0f;
  const float sweep = rAmount * kTwoPi;
  auto direction = [&](float rSwept) {
    const float angle = startAngle + sign * rSwept;
    return glm::vec2(std::cos(angle), std::sin(angle));
  };
  // How far along the sweep each corner lies.
  const glm::vec2 center = rBox.Center();
  std::array<std::pair<float, glm::vec2>, 4> corners = {{{0.0f, rBox.min},
                                                          {0.0f, glm::vec2(rBox.Max().x, rBox.min.y)},
                                                          {0.0f, rBox.Max()},
                                                          {0.0f, glm::vec2(rBox.min.x, rBox.Max().y)}}};
  for (auto& [swept, point] : corners) {
    const glm::vec2 offset = point - center;
    // For a square box filled clockwise from Bottom, the lower left corner is at -135 degrees and
    // the start at 270, giving 405 and, after fmod, 45. The upper left comes to 135, the upper
    // right to 225, the lower right to 315.
    float angle = sign * (std::atan2(offset.y, offset.x) - startAngle);
    angle = std::fmod(angle, kTwoPi);
    // fmod keeps the sign of its first operand, so a negative distance needs one more turn to land
    // in the range from 0 to a full turn.
    if (angle < 0.0f) angle += kTwoPi;
    swept = angle;
  }
  std::sort(corners.begin(), corners.end(), [](const auto& rA, const auto& rB) { return rA.first < rB.first; });

  const uint32_t hub = rWriter.Vertex(center, UvOf(rBox, center));
  uint32_t previous = rWriter.Vertex(BoundaryPoint(rBox, direction(0.0f)), UvOf(rBox, BoundaryPoint(rBox, direction(0.0f))));
  auto addRim = [&](glm::vec2 rPoint) {
    const uint32_t next = rWriter.Vertex(rPoint, UvOf(rBox, rPoint));
    // Keep every triangle counter-clockwise whichever way the fill turns.
    if (rClockwise) {
      rWriter.Triangle(hub, next, previous);
    } else {
      rWriter.Triangle(hub, previous, next);
    }
    previous = next;
  };
  for (const auto& [swept, point] : corners) {
    // Strict bounds leave out a corner that coincides with the start or the end point, which have
    // vertices of their own. At amount 0.5 on that square, the corners at 45 and 135 are passed
    // and the fan has three triangles.
    if (swept > 0.0f && swept < sweep) addRim(point);
  }
  // At amount 1 this lands back on the start point and closes the fan.
  addRim(BoundaryPoint(rBox, direction(sweep)));
}

}  // namespace

void UiImage::BuildMesh(UiMesh& rOut) const {
  // Cleared before the early returns, so a missing rect or an empty box yields an empty mesh, not
  // the previous one.
  rOut.Clear();
  const UiRect* rect = UiRect::Of(Owner());
  if (rect == nullptr) return;
  const UiBox box = rect->LocalBox();
  if (box.size.x <= 0.0f || box.size.y <= 0.0f) return;
  MeshWriter writer{rOut, Color()};
  switch (mType) {
    case EImageType::Simple:
      writer.Quad(box.min, box.Max(), glm::vec2(0.0f), glm::vec2(1.0f));
      return;
    case EImageType::Sliced: {
      const glm::vec4 border = Border();
      // Slicing needs the sprite's pixel size for its uv cuts, and with a zero border only the
      // centre slice would remain, which is this same quad.
      if (!mSprite || border == glm::vec4(0.0f)) {
        writer.Quad(box.min, box.Max(), glm::vec2(0.0f), glm::vec2(1.0f));
      } else {
        BuildSliced(writer, box, border, mSprite->PixelSize());
      }
      return;
    }
    case EImageType::Filled:
      // Stops here because the radial builder would still write its hub and a triangle without
      // area.
      if (mFillAmount <= 0.0f) return;
      if (mFillMethod == EFillMethod::Horizontal) {
        BuildLinearFill(writer, box, 0, mFillOrigin == EFillOrigin::Right, mFillAmount);
      } else if (mFillMethod == EFillMethod::Vertical) {
        BuildLinearFill(writer, box, 1, mFillOrigin == EFillOrigin::Top, mFillAmount);
      } else {
        BuildRadialFill(writer, box, mFillOrigin, mFillClockwise, mFillAmount);
      }
      return;
  }
}

}  // namespace eng
