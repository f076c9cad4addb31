/*
 * Forwards to five registration functions in a fixed order, engine first and screens last, and
 * keeps no state of its own.
 */
#include "app/component_types.h"

#include "cloth_gameplay/cloth_gameplay.h"
#include "engine/engine_components.h"
#include "game_flow/game_flow.h"
#include "screens/screens.h"
#include "ui_framework/ov_resources_templates.h"

namespace app {

void RegisterComponentTypes() {
  eng::RegisterEngineComponents();
  RegisterUiFrameworkComponents();
  RegisterGameFlowComponents();
  RegisterClothGameplay();
  RegisterScreens();
}

}  // namespace app
