// The "UI/CircleMask" material: an image drawn as a cover with a clear circle in it (the transition
// between scenes). Properties: "_Center", the circle's centre in the image's rect space (a centred
// pivot makes (0, 0) the rect's centre); "_Slider", the circle's size. With "_SliderClear" set, the
// slider is a share of it: 0 covers the whole rect and "_SliderClear" or more clears all of it, on any
// aspect ratio (the radius reaches the rect's farthest corner from the centre times slider / clear);
// in between the radius grows in proportion. Without "_SliderClear" the slider is the diameter in
// rect units.
#pragma once

#include <glm/glm.hpp>

#include "engine/ui/ui_rect.h"

namespace eng {

class UiMaterial;

inline constexpr const char* kCircleMaskShader = "UI/CircleMask";

// The clear circle's radius in rect units for an image whose rect is rLocalBox (its own local space);
// negative when nothing is clear (so not even the centre pixel shows through a soft edge).
float CircleMaskRadius(const UiMaterial& rMaterial, const UiBox& rLocalBox);

}  // namespace eng
