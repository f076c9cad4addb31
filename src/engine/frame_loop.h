// One frame of the game, in this order (the whole engine and its tests rely on it):
//   1. platform events -> input state; then the Pointer systems: UI pointer events (down, up, click,
//      drag) are dispatched;
//   2. physics: one physics-step pass per whole 0.02 s of accumulated scaled time, each followed by
//      the PhysicsStep systems (the cloth solver);
//   3. first-active hooks of components that have not had them (and whose object is active);
//   4. frame-update hooks; then the Animate systems (animators, particles);
//   5. timed sequences whose wait has ended resume;
//   6. tweens advance, completion actions run (after animation, so a tween can override a pose);
//      then the LateFrame systems;
//   7. end of frame: due destructions (destroyed hooks), then a requested scene load;
//   8. render (window backend only, after World::RunFrame returns).
// Work spawned inside a stage (a component, a sequence, a tween) is first visited by that stage in the
// next frame; a component created during a frame gets its first-active hook before its first update.
#pragma once

#include "engine/world.h"
