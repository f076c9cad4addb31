// tailor: the game's program (see app/headless_run.h for the run and app/options.h for the command line).
#include <iostream>
#include <string>
#include <vector>

#include "app/game_bootstrap.h"
#include "app/headless_run.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return app::RunApp(arguments, app::Environment::FromProcess(argv[0]), app::MakeGameBootstrap(), std::cout, std::cerr);
}
