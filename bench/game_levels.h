// The shipped levels weighed for the benchmarks that play "the heaviest level": each level scene
// loaded into a World with the game's services, its rolls counted with their cloth particles. The
// heaviest has the most particles (the cloth solver's work), ties going to more pieces. Weighed once
// per run of the benchmarks; the figures follow the levels as tools/ regenerate them.
#pragma once

#include <vector>

namespace gamebench {

struct LevelWeight {
  int level = 0;      // one-based, the scene's name
  int pieces = 0;     // rolls in the scene
  int particles = 0;  // cloth particles of all its rolls
};

// Every level 1 .. 30, in order; empty when the game's services cannot start (the reason is logged).
const std::vector<LevelWeight>& WeighLevels();
// The heaviest of them; level 0 when none could be weighed.
LevelWeight HeaviestLevel();

}  // namespace gamebench
