// A sprite's slicing file: the nine-slice border written beside its PNG by the art tools, so every
// image that shows the sprite sliced (mode "Sliced") gets the same corners without repeating them.
//   Sprites/UI/ButtonGreen.png          the picture
//   Sprites/UI/ButtonGreen.sprite.json  {"border": {"left": 50, "bottom": 66, "right": 50, "top": 50}}
// All four sides are pixels, required, and checked against the sprite's size; an unknown key, a
// missing side or a border wider than the sprite is refused with the file, the JSON pointer and
// the reason (and the sprite does not load). No slicing file: no border. Internal to the UI module.
#pragma once

#include <string>

namespace eng {

struct AssetSource;
class Sprite;

// Reads rSource's slicing file, when there is one, into rSprite. False with rError set on a fault.
bool ReadSpriteSlicing(const AssetSource& rSource, Sprite& rSprite, std::string& rError);

}  // namespace eng
