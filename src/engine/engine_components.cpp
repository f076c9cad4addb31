/*
 * Gathers the engine's registration functions behind one call, which runs UI, physics, scene,
 * animation, audio and cloth in that order.
 */
#include "engine/engine_components.h"

#include "engine/anim/animation.h"
#include "engine/audio/sound_clip.h"
#include "engine/cloth/cloth_components.h"
#include "engine/physics/physics.h"
#include "engine/scene3d/scene3d.h"
#include "engine/ui/ui_fields.h"

namespace eng {

void RegisterEngineComponents() {
  RegisterUiComponents();
  RegisterPhysicsComponents();
  RegisterSceneComponents();
  RegisterAnimationComponents();
  RegisterAudioAssets();
  RegisterClothComponents();
}

}  // namespace eng
