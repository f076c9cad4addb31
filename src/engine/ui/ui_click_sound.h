// The click a pressable widget (a button, a toggle) makes when the pointer system reports a click on
// it: the World's audio cue named by the widget's `clickSound`, "Button" unless its template says
// otherwise; an empty name keeps the widget silent. Only a pointer's click sounds (a press by a
// player, a script or the built-in player), once per click and only while the widget is
// interactable; a click run from code (UiButton::Click) is silent, as nobody pressed anything.
// The cue goes through eng::Audio, so it is traced as `sound {name}` and muted with the game.
#pragma once

#include <string>
#include <string_view>

namespace eng {

class World;

inline constexpr std::string_view kDefaultClickSound = "Button";

// Plays rName on rWorld's audio; nothing for an empty name.
void PlayClickSound(World& rWorld, std::string_view rName);

}  // namespace eng
