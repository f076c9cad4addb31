// Animation: clips that key the local position, rotation and scale of objects below an animated one
// (animation_clip.h), their sampling and blending (clip_sampling.h), animator controllers
// (animator_controller.h) and the animator component that plays them (animator.h), updated by the
// World's animator updater in the Animate stage (animator_updater.h); clips and controllers in
// documents (anim_documents.h). Include this header for the whole module.
// RegisterAnimationComponents registers, for documents: "Animator" (fields "controller": an inline
// controller or its resources path, and "speed"), the "animation clip" asset kind (.json files, so a
// state's "clip" may be "Animations/Clap"), and the particle system (particles/particles.h).
#pragma once

#include "engine/anim/anim_documents.h"
#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/anim/animator_updater.h"
#include "engine/anim/clip_sampling.h"

namespace eng {

void RegisterAnimationComponents();

}  // namespace eng
