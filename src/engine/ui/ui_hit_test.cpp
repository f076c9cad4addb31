// The hit test: a walk of each canvas in reverse drawing order (last child first, children before
// their parent), carrying the world matrix down so that each node costs one matrix product. A button
// showing its press (ui_button.h) is walked at its rest size: the dip is a look, not a smaller target.
#include <array>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene_object.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_graphic.h"
#include "engine/ui/ui_kinds.h"
#include "engine/ui/ui_pointer.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_scroll_view.h"

namespace eng {

class UiHitTester {
 public:
  explicit UiHitTester(glm::vec2 rPoint) : mPoint(rPoint) {}

  SceneObject* Walk(SceneObject& rNode, const glm::mat4& rParentMatrix) const {
    if (!rNode.ActiveSelf()) return nullptr;
    glm::mat4 matrix = rParentMatrix * rNode.GetTransform().LocalMatrix();
    const UiRect* rect = nullptr;
    bool catches = false;
    bool clips = false;
    float pressFactor = 1.0f;
    for (const auto& component : rNode.Components()) {
      const Component* raw = component.get();
      const uint8_t kinds = UiKindsOf(*raw);
      if (kinds == 0) continue;
      if ((kinds & kUiKindRect) != 0 && rect == nullptr) rect = static_cast<const UiRect*>(raw);
      if ((kinds & kUiKindGraphic) != 0) catches = catches || static_cast<const UiGraphic*>(raw)->RaycastTarget();
      clips = clips || (kinds & kUiKindScroll) != 0;
      if ((kinds & kUiKindButton) != 0) pressFactor *= static_cast<const UiButton*>(raw)->PressFactor();
    }
    // The factor multiplies the local scale, the innermost part of the local matrix: undone on the right.
    if (pressFactor != 1.0f) matrix = glm::scale(matrix, glm::vec3(1.0f / pressFactor));
    const bool inside = rect != nullptr && Contains(rect->LocalBoxNow(), matrix);
    if (!clips || inside) {
      const auto children = rNode.Children();
      for (size_t i = children.size(); i-- > 0;) {
        if (SceneObject* hit = Walk(*children[i], matrix)) return hit;
      }
    }
    return catches && inside ? &rNode : nullptr;
  }

 private:
  // Whether the point lies in the box mapped by the matrix (a convex quad in screen space). A quad
  // without area (scaled to zero on an axis) contains nothing.
  bool Contains(const UiBox& rBox, const glm::mat4& rMatrix) const {
    const glm::vec2 high = rBox.Max();
    const std::array<glm::vec2, 4> corners = {
        glm::vec2(rMatrix * glm::vec4(rBox.min.x, rBox.min.y, 0.0f, 1.0f)), glm::vec2(rMatrix * glm::vec4(high.x, rBox.min.y, 0.0f, 1.0f)),
        glm::vec2(rMatrix * glm::vec4(high.x, high.y, 0.0f, 1.0f)), glm::vec2(rMatrix * glm::vec4(rBox.min.x, high.y, 0.0f, 1.0f))};
    auto cross = [](glm::vec2 rA, glm::vec2 rB) { return rA.x * rB.y - rA.y * rB.x; };
    const float area = cross(corners[1] - corners[0], corners[2] - corners[0]) + cross(corners[2] - corners[0], corners[3] - corners[0]);
    if (std::abs(area) < 1e-6f) return false;
    for (size_t i = 0; i < 4; ++i) {
      const glm::vec2 edge = corners[(i + 1) % 4] - corners[i];
      // Same side as the quad's winding for every edge; points on an edge count as inside.
      if (cross(edge, mPoint - corners[i]) * area < 0.0f) return false;
    }
    return true;
  }

  glm::vec2 mPoint;
};

SceneObject* UiPointerSystem::HitTest(glm::vec2 rScreen) const {
  const UiHitTester tester(rScreen);
  for (UiCanvas* canvas : mCanvases) {
    SceneObject& node = canvas->Owner();
    if (!node.ActiveInHierarchy()) continue;
    const Transform* parent = node.GetTransform().Parent();
    const glm::mat4 parentMatrix = parent != nullptr ? parent->LocalToWorld() : glm::mat4(1.0f);
    if (SceneObject* hit = tester.Walk(node, parentMatrix)) return hit;
  }
  return nullptr;
}

}  // namespace eng
