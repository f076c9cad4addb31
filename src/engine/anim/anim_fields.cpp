// Registration of the animator, the clip asset kind and (with them, in one call for start-up) the
// particle system.
#include <cmath>

#include "engine/anim/animation.h"
#include "engine/assets/component_registry.h"
#include "engine/particles/particles.h"

namespace eng {

// Registers the animator's two document fields, each as a pair of functions: one reads and checks
// the JSON value, the other carries the field over when an object is cloned. A value that cannot
// be read, or a negative speed, returns false before the animator is touched.
void RegisterAnimationComponents() {
  RegisterAssetKind<AnimationClip>("animation clip", ".json", LoadClipAsset);
  auto animator = RegisterComponent<Animator>("Animator");
  // A clone also goes through SetController, so it starts in the default states with default
  // parameter values, not where its source stands.
  animator.Custom(
      "controller",
      [](Animator& rAnimator, const Json& rValue, FieldReader& rReader) {
        std::shared_ptr<const AnimatorController> controller;
        if (!ReadControllerField(rValue, controller, rReader)) return false;
        rAnimator.SetController(std::move(controller));
        return true;
      },
      [](const Animator& rFrom, Animator& rTo, const CloneMap&) { rTo.SetController(rFrom.Controller()); });
  animator.Custom(
      "speed",
      [](Animator& rAnimator, const Json& rValue, FieldReader& rReader) {
        float speed = 1.0f;
        if (!codec::ReadFloat(rValue, speed, rReader)) return false;
        if (speed < 0.0f) return rReader.Fail("an animator's speed must be 0 or more");
        rAnimator.speed = speed;
        return true;
      },
      [](const Animator& rFrom, Animator& rTo, const CloneMap&) { rTo.speed = rFrom.speed; });
  RegisterParticleComponents();
}

}  // namespace eng
