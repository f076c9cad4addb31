// A small headless demo scene: a spinning sign, a sequence that waits and a tween that moves it.
// It prints what it did; it stands in for the game until the game's own start-up scene exists.
#pragma once

#include <ostream>

namespace app {

int RunHeadlessDemo(std::ostream& rOut, int rFrames);

}  // namespace app
