// tailor: the game's program. Until the game's own scenes exist it runs a headless demo scene.
#include <iostream>

#include <CLI/CLI.hpp>

#include "app/demo.h"

int main(int argc, char** argv) {
  CLI::App cli{"Tailor Shop"};
  bool headless = false;
  int frames = 90;
  cli.add_flag("--headless", headless, "no window; frames of 1/60 s as fast as the machine runs them");
  cli.add_option("--frames", frames, "frames to run the demo scene for")->check(CLI::Range(1, 1000000));
  cli.set_version_flag("--version", "tailor 0.1.0");
  CLI11_PARSE(cli, argc, argv);
  return app::RunHeadlessDemo(std::cout, frames);
}
