#include "app/widget_locator.h"

#include <string>

#include "engine/scene_object.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_rect.h"
#include "engine/world.h"

namespace app {

std::optional<glm::vec2> UiWidgetLocator::Locate(std::string_view rPath, std::string& rReason) const {
  eng::SceneObject* node = mWorld.FindObject(kUiRoot);
  if (node == nullptr) {
    rReason = std::string("there is no active UI root '") + kUiRoot + "'";
    return std::nullopt;
  }
  std::string walked = kUiRoot;
  size_t start = 0;
  while (start <= rPath.size()) {
    size_t end = rPath.find('/', start);
    if (end == std::string_view::npos) end = rPath.size();
    const std::string_view name = rPath.substr(start, end - start);
    start = end + 1;
    if (name.empty()) continue;
    eng::SceneObject* next = nullptr;
    bool inactive = false;
    for (const auto& child : node->Children()) {
      if (child->Name() != name) continue;
      if (child->ActiveInHierarchy() && !child->IsDestroying()) {
        next = child.get();
        break;
      }
      inactive = true;
    }
    if (next == nullptr) {
      rReason = "'" + std::string(name) + "' below '" + walked + "' is " + (inactive ? "not active" : "missing");
      return std::nullopt;
    }
    walked += "/" + std::string(name);
    node = next;
  }
  const eng::UiRect* rect = eng::UiRect::Of(*node);
  if (rect == nullptr) {
    rReason = "'" + walked + "' is not a UI widget (it has no rect)";
    return std::nullopt;
  }
  // The canvas places itself over the screen when it refreshes; a size change since the last frame's
  // refresh would otherwise give last frame's point.
  if (eng::UiCanvas* canvas = eng::UiCanvas::Above(*node)) canvas->Refresh();
  const glm::vec2 centre = rect->ScreenCenter();
  return glm::vec2(centre.x, mWorld.ScreenSize().y - centre.y);
}

}  // namespace app
