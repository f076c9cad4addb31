// Registers every component type of the game (flow, screens) for asset documents, together with the
// engine's UI widgets and the view framework's connector they build on. Call once at start-up,
// before the first scene or template loads; calling again is harmless.
#pragma once

void RegisterGameComponents();
