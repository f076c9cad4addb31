// Particles: the particle system component (particle_system.h), the World's updater that simulates
// every active one in the Animate stage (particle_updater.h), and what a renderer draws of them
// (particle_draw.h). Include this header for the whole module.
// RegisterParticleComponents registers "ParticleSystem" for documents (RegisterAnimationComponents,
// anim/animation.h, calls it):
//   { "type": "ParticleSystem", "duration": 2, "loop": false, "maxParticles": 60,
//     "bursts": [ { "time": 0, "count": 40 } ], "rate": 10,
//     "lifetime": [0.8, 1.4], "speed": [2, 4], "size": 0.15, "rotation": [0, 360], "spin": [-90, 90],
//     "direction": [0, 1, 0], "spread": 35, "radius": 0.1, "gravity": [0, -6, 0],
//     "color": "#FFD54A", "sizeOverLifetime": [[0, 0.4], [0.2, 1], [1, 0]],
//     "colorOverLifetime": [[0, "#FFFFFF"], [0.7, "#FFFFFF"], [1, "#FFFFFF00"]],
//     "space": "World", "material": {"texture": "Textures/Confetti", "blend": "Additive"}, "seed": 0, "playOnActivation": true }
// A range is a number or [min, max]; curve and gradient keys are [age 0..1, value] in rising age.
#pragma once

#include "engine/particles/particle_draw.h"
#include "engine/particles/particle_system.h"
#include "engine/particles/particle_updater.h"

namespace eng {

void RegisterParticleComponents();

}  // namespace eng
