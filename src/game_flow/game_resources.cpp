#include "game_flow/game_resources.h"

#include <string>

#include "engine/log.h"
#include "game_flow/level_info.h"

void GameResources::Bind(eng::ResourcesStore* rStore) {
  sStore = rStore;
  // The level table read through the previous store belongs to that run.
  AllLevelsInfo::ForgetLoaded();
}

eng::ResourcesStore* GameResources::Store(const char* rWho) {
  if (sStore == nullptr) eng::Log::Error(std::string(rWho) + ": no resources store is bound (the game has not started)");
  return sStore;
}
