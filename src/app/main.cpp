// tailor: the game's program (see app/headless_run.h for the run and app/options.h for the command line).
#include <iostream>
#include <string>
#include <vector>

#include "app/game_bootstrap.h"
#include "app/headless_run.h"

int main(int argc, char** argv) {
  // First, so that its start time is the program's (start-up figures count from it).
  const app::Environment environment = app::Environment::FromProcess(argv[0]);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return app::RunApp(arguments, environment, app::MakeGameBootstrap(), std::cout, std::cerr);
}
