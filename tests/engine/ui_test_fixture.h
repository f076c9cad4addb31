// A headless world with the game's UI root: a persistent holder "UI" with the canvas node "Canvas",
// and helpers that build widgets in code (rect first, then the widget components).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>

#include "engine/ui/ui.h"
#include "world_fixture.h"

namespace enginetest {

struct RectInit {
  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  glm::vec2 pivot{0.5f};
  glm::vec2 pos{0.0f};
  glm::vec2 size{100.0f};
};

// What a test expects to be there: a missing one fails the test (by exception) instead of crashing it.
template <class T>
T& Must(T* rPointer, std::string_view rWhat) {
  if (rPointer == nullptr) throw std::runtime_error("missing " + std::string(rWhat));
  return *rPointer;
}
template <class T>
T& ComponentOf(const eng::SceneObject& rObject) {
  return Must(rObject.GetComponent<T>(), std::string(typeid(T).name()) + " on " + rObject.Path());
}
inline eng::SceneObject& Node(const eng::SceneObject& rRoot, std::string_view rPath) {
  return Must(rRoot.Find(rPath), std::string(rPath) + " below " + rRoot.Path());
}

class UiTest : public WorldTest {
 protected:
  UiTest() {
    holder = &world.CreateObject("UI");
    canvasObject = &world.CreateObject("Canvas", holder);
    canvas = &canvasObject->AddComponent<eng::UiCanvas>();
  }

  eng::SceneObject& Widget(eng::SceneObject& rParent, std::string rName, const RectInit& rInit) {
    eng::SceneObject& object = world.CreateObject(std::move(rName), &rParent);
    eng::UiRect& rect = object.AddComponent<eng::UiRect>();
    EXPECT_TRUE(rect.SetAnchors(rInit.anchorMin, rInit.anchorMax));
    EXPECT_TRUE(rect.SetPivot(rInit.pivot));
    EXPECT_TRUE(rect.SetSize(rInit.size));
    rect.SetAnchoredPosition(rInit.pos);
    return object;
  }
  eng::SceneObject& Widget(std::string rName, const RectInit& rInit) { return Widget(*canvasObject, std::move(rName), rInit); }

  // A centred-pivot widget whose box on the default 540 x 960 screen (scale 0.5) is the given pixel box.
  eng::SceneObject& PixelBox(eng::SceneObject& rParent, std::string rName, glm::vec2 rLow, glm::vec2 rHigh) {
    const glm::vec2 canvasLow = rLow * 2.0f;
    const glm::vec2 canvasHigh = rHigh * 2.0f;
    RectInit init;
    init.anchorMin = init.anchorMax = glm::vec2(0.0f);
    init.pivot = glm::vec2(0.0f);
    init.pos = canvasLow;
    init.size = canvasHigh - canvasLow;
    return Widget(rParent, std::move(rName), init);
  }

  static eng::UiRect& RectOf(const eng::SceneObject& rObject) { return Must(eng::UiRect::Of(rObject), "rect of " + rObject.Path()); }

  // Queues a tap at a bottom-left-origin pixel point and runs the two frames of it.
  void Tap(glm::vec2 rPoint) {
    driver.QueueTap(rPoint.x, world.ScreenSize().y - rPoint.y);
    Frames(2);
  }
  void Pointer(eng::EPointerEvent rKind, glm::vec2 rPoint, int rId = 0, bool rTouch = false) {
    driver.QueuePointer(rKind, rPoint.x, world.ScreenSize().y - rPoint.y, rId, rTouch);
  }

  eng::SceneObject* holder = nullptr;
  eng::SceneObject* canvasObject = nullptr;
  eng::UiCanvas* canvas = nullptr;
};

}  // namespace enginetest
