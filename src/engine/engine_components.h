// Registers every component type the engine offers to asset documents (UI widgets, cameras and
// colliders, animators and particle systems, ...). The program's start-up calls it before the game's own registrations.
#pragma once

namespace eng {
void RegisterEngineComponents();
}  // namespace eng
