#include "app/widget_locator.h"

#include "app/path_walk.h"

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
  eng::SceneObject* const uiRoot = node;
  node = WalkUsablePath(mWorld, uiRoot, kUiRoot, rPath, rReason);
  if (node == nullptr) return std::nullopt;
  std::string walked;
  for (const eng::SceneObject* step = node; step != nullptr; step = step->Parent()) {
    walked = walked.empty() ? step->Name() : step->Name() + "/" + walked;
    if (step == uiRoot) break;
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
