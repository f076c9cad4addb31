#include "engine/engine_components.h"

#include "engine/physics/physics.h"
#include "engine/ui/ui_fields.h"

namespace eng {

void RegisterEngineComponents() {
  RegisterUiComponents();
  RegisterPhysicsComponents();
}

}  // namespace eng
