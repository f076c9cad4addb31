// The game plugged into the app's run: builds the game's services around the app's World (resources
// store over the asset folder, scenes from Project.json, templates, player data on the app's
// preferences store, analytics in the data folder), applies --start-level and loads the start-up
// scene. Each time the shop scene loads it logs "shop: day N, coins M" from the save. A bare headless run (no script, no autoplay) starts the game, waits until the shop scene
// has loaded and two seconds of game time have passed, prints what it saw and quits. Its first screen
// (--exit-after-first-frame) is the shop, ready: the first frame run after the shop scene loaded.
#pragma once

#include "app/headless_run.h"

namespace app {

GameBootstrap MakeGameBootstrap();

}  // namespace app
