#include "app/widget_locator.h"

#include <cmath>
#include <string>

#include "app/path_walk.h"
#include "engine/scene_object.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_pointer.h"
#include "engine/ui/ui_rect.h"
#include "engine/world.h"

namespace app {
namespace {

// "Canvas/BeginPanel/StartBtn": how scripts name a widget; the full path when it is not below rUiRoot.
std::string UiPathOf(const eng::SceneObject& rNode, const eng::SceneObject& rUiRoot) {
  std::string path;
  for (const eng::SceneObject* step = &rNode; step != nullptr; step = step->Parent()) {
    path = path.empty() ? step->Name() : step->Name() + "/" + path;
    if (step == &rUiRoot) return path;
  }
  return rNode.Path();
}

bool IsAtOrBelow(const eng::SceneObject& rNode, const eng::SceneObject& rAncestor) {
  for (const eng::SceneObject* step = &rNode; step != nullptr; step = step->Parent()) {
    if (step == &rAncestor) return true;
  }
  return false;
}

// Twice the area of the rect's quad on the screen; 0 when a scale or a size of 0 flattens it.
float ScreenArea(const eng::UiRect& rRect) {
  const auto corners = rRect.WorldCorners();
  const glm::vec2 a = glm::vec2(corners[2] - corners[0]);
  const glm::vec2 b = glm::vec2(corners[3] - corners[1]);
  return std::abs(a.x * b.y - a.y * b.x);
}

// The object a tap on rNode is delivered to: the nearest at or above it with a tap listener.
const eng::SceneObject* NearestTapListener(const eng::SceneObject& rNode) {
  for (const eng::SceneObject* step = &rNode; step != nullptr; step = step->Parent()) {
    for (const auto& component : step->Components()) {
      const eng::Component* raw = component.get();
      if (dynamic_cast<const eng::UiPressListener*>(raw) != nullptr ||
          dynamic_cast<const eng::UiClickListener*>(raw) != nullptr ||
          dynamic_cast<const eng::UiDragListener*>(raw) != nullptr) {
        return step;
      }
    }
  }
  return nullptr;
}

}  // namespace

std::optional<glm::vec2> UiWidgetLocator::Locate(std::string_view rPath, std::string& rReason) const {
  eng::SceneObject* node = mWorld.FindObject(kUiRoot);
  if (node == nullptr) {
    rReason = std::string("there is no active UI root '") + kUiRoot + "'";
    return std::nullopt;
  }
  eng::SceneObject* const uiRoot = node;
  node = WalkUsablePath(mWorld, uiRoot, kUiRoot, rPath, rReason);
  if (node == nullptr) return std::nullopt;
  const std::string walked = UiPathOf(*node, *uiRoot);
  const eng::UiRect* rect = eng::UiRect::Of(*node);
  if (rect == nullptr) {
    rReason = "'" + walked + "' is not a UI widget (it has no rect)";
    return std::nullopt;
  }
  // The canvas places itself over the screen when it refreshes; a size change since the last frame's
  // refresh would otherwise give last frame's point.
  if (eng::UiCanvas* canvas = eng::UiCanvas::Above(*node)) canvas->Refresh();
  if (!(ScreenArea(*rect) > 1e-6f)) {
    rReason = "'" + walked + "' is collapsed: its rect covers no area on the screen (a scale or a size of 0)";
    return std::nullopt;
  }
  const glm::vec2 centre = rect->ScreenCenter();
  if (std::string refusal = WhyNoTap(*node, *uiRoot, centre); !refusal.empty()) {
    rReason = "'" + walked + "' " + refusal;
    return std::nullopt;
  }
  return glm::vec2(centre.x, mWorld.ScreenSize().y - centre.y);
}

// A tap at the widget's centre goes to the pointer system's hit there and from it to the nearest
// object at or above the hit that listens for taps (press, click or drag). The tap reaches the widget
// when the hit lies in the widget's own tree (its graphic, or a child's) or when it ends at the same
// listener the widget's own tap would reach (a button's label, or its icon over the label); a widget
// drawn over it takes the tap instead. A tap that no one listens for, or that a button which is not
// interactable takes, does nothing, so it is refused too.
std::string UiWidgetLocator::WhyNoTap(const eng::SceneObject& rWidget, const eng::SceneObject& rUiRoot,
                                      glm::vec2 rCentre) const {
  eng::UiPointerSystem* pointer = eng::UiPointerSystem::Of(mWorld);
  const eng::SceneObject* hit = pointer != nullptr ? pointer->HitTest(rCentre) : nullptr;
  if (hit == nullptr) return "does not catch a tap: nothing at its centre is a raycast target";
  const eng::SceneObject* listener = NearestTapListener(*hit);
  if (!IsAtOrBelow(*hit, rWidget) && NearestTapListener(rWidget) != listener) {
    return "is covered at its centre by '" + UiPathOf(*hit, rUiRoot) + "', which would take the tap";
  }
  if (listener == nullptr) {
    return "does not catch a tap: nothing at or above '" + UiPathOf(*hit, rUiRoot) +
           "' (what its centre hits) listens for taps";
  }
  const eng::UiButton* button = listener->GetComponent<eng::UiButton>();
  if (button != nullptr && !button->Interactable()) {
    return listener == &rWidget ? "is a button that is not interactable"
                                : "is on the button '" + UiPathOf(*listener, rUiRoot) + "', which is not interactable";
  }
  return "";
}

}  // namespace app
