// A small headless demo standing in for the game until the game's start-up scene plugs in: a shop
// sign that spins, a timed sequence that opens the shop after 0.5 s (reported as `status {ShopOpen}`
// and as a "Level_1" start in analytics) and closes the demo level after 1 s, and a preference that
// counts the demo's runs. It prints what it did to the run's output. A bare run (no script) asks to
// quit when the sequence is over; under a script the script decides when the run ends.
#pragma once

#include "app/headless_run.h"

namespace app {

GameBootstrap DemoBootstrap();

}  // namespace app
