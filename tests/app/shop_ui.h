// A small UI like the game's: the persistent holder "UI", the root "Canvas", a "BeginPanel" that fills
// the screen and a "StartBtn" 520 x 160 canvas units, 240 above the bottom centre. On the default
// 540 x 960 screen (canvas scale 0.5) the button's centre is at (270, 840) from the top-left.
// The UI pointer system reports a click on the button as `click {path: "BeginPanel/StartBtn"}`.
#pragma once

#include <string>

#include "engine/ui/ui.h"
#include "engine/world.h"

namespace apptest {

inline eng::SceneObject& AddWidget(eng::World& rWorld, eng::SceneObject& rParent, std::string rName,
                                   glm::vec2 rAnchorMin, glm::vec2 rAnchorMax, glm::vec2 rPos, glm::vec2 rSize) {
  eng::SceneObject& object = rWorld.CreateObject(std::move(rName), &rParent);
  eng::UiRect& rect = object.AddComponent<eng::UiRect>();
  rect.SetAnchors(rAnchorMin, rAnchorMax);
  rect.SetSize(rSize);
  rect.SetAnchoredPosition(rPos);
  return object;
}

struct ShopUi {
  eng::SceneObject* canvas = nullptr;
  eng::SceneObject* panel = nullptr;
  eng::SceneObject* button = nullptr;
  int* clicks = nullptr;
};

inline ShopUi BuildShopUi(eng::World& rWorld, int& rClicks) {
  ShopUi ui;
  eng::SceneObject& holder = rWorld.CreateObject("UI");
  ui.canvas = &rWorld.CreateObject("Canvas", &holder);
  ui.canvas->AddComponent<eng::UiCanvas>();
  ui.panel = &AddWidget(rWorld, *ui.canvas, "BeginPanel", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  ui.button = &AddWidget(rWorld, *ui.panel, "StartBtn", {0.5f, 0}, {0.5f, 0}, {0, 240}, {520, 160});
  ui.button->AddComponent<eng::UiImage>();
  ui.clicks = &rClicks;
  ui.button->AddComponent<eng::UiButton>().AddClickListener([&rClicks] { ++rClicks; });
  return ui;
}

}  // namespace apptest
