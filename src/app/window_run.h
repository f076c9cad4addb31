// The windowed run: the same game, World, preferences, trace and script as a headless run
// (headless_run.h), shown in an SDL window with the OpenGL renderer. Without a script the real clock
// drives frames until the window closes or the game asks to quit, and the window's shown/hidden and
// focus changes reach the social SDK. With --script the script's frames stay fixed 1/60 s steps (a
// scripted run is repeatable) and every one is drawn to the window; `screenshot FILE` writes the
// window's picture as a PNG; pointer input and focus changes of the window are ignored, so only the
// script's taps and its hide/show commands reach the game. Exit codes as for the headless run; a
// window or GL context that cannot be made is exit 1.
#pragma once

#include <ostream>

#include "app/headless_run.h"

namespace app {

int RunWindow(const Options& rOptions, const GameBootstrap& rBootstrap, std::ostream& rOut, std::ostream& rErr);

}  // namespace app
