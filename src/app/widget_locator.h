// The `press-ui` locator over the engine's UI widgets: PATH is walked below the first active object
// named "Canvas" (the game's UI root), one name per step, taking at each step the first child of that
// name that is active and not being destroyed (a closing panel and its freshly opened replacement may
// share a name for a frame). The tap point is the centre of the widget's rect on the screen, in
// pixels with the origin top-left. A widget that cannot receive a tap there is refused with the
// reason, as a player's tap would do nothing: collapsed (no area on the screen), nothing at its centre
// catching taps, another widget drawn over its centre, nothing there listening for taps, or a button
// that is not interactable.
// It reads the World it is given at each call; keep the World alive.
#pragma once

#include "app/script_runner.h"

namespace eng {
class SceneObject;
class World;
}  // namespace eng

namespace app {

class UiWidgetLocator final : public WidgetLocator {
 public:
  static constexpr const char* kUiRoot = "Canvas";

  explicit UiWidgetLocator(eng::World& rWorld) : mWorld(rWorld) {}
  std::optional<glm::vec2> Locate(std::string_view rPath, std::string& rReason) const override;

 private:
  // Empty when a tap at rCentre (screen pixels, origin bottom-left) reaches rWidget, else why not.
  std::string WhyNoTap(const eng::SceneObject& rWidget, const eng::SceneObject& rUiRoot, glm::vec2 rCentre) const;

  eng::World& mWorld;
};

}  // namespace app
