#include "engine/tween/tween_system.h"

namespace eng {

void TweenSystem::Advance(float /*rDelta*/) {}

}  // namespace eng
