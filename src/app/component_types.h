// The composition root of the component types: every layer's and every game folder's registration,
// in dependency order. The program calls it once at start-up, before the first scene loads.
#pragma once

namespace app {
void RegisterComponentTypes();
}  // namespace app
