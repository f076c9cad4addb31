// Registers the component types of the layers the game tests load documents with, as the program's
// start-up does (engine, view framework, game flow, screens).
#pragma once

#include "engine/engine_components.h"
#include "game_flow/game_flow.h"
#include "screens/screens.h"
#include "ui_framework/ov_resources_templates.h"

namespace gametest {

inline void RegisterGameTypes() {
  eng::RegisterEngineComponents();
  RegisterUiFrameworkComponents();
  RegisterGameFlowComponents();
  RegisterScreens();
}

}  // namespace gametest
