// Registers the component types of the layers the game tests load documents with, as the program's
// start-up does (engine, view framework, game flow, cloth play, screens).
#pragma once

#include "cloth_gameplay/cloth_gameplay.h"
#include "engine/engine_components.h"
#include "game_flow/game_flow.h"
#include "screens/screens.h"
#include "ui_framework/ov_resources_templates.h"

namespace gametest {

inline void RegisterGameTypes() {
  eng::RegisterEngineComponents();
  RegisterUiFrameworkComponents();
  RegisterGameFlowComponents();
  RegisterClothGameplay();
  RegisterScreens();
}

}  // namespace gametest
