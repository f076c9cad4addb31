/*
 * Plays each level scene for a few frames in its own World, counts its cloth rolls and their
 * particles, and picks the heaviest. WeighLevels runs the costly pass on its first call and keeps
 * the result, which HeaviestLevel then scans.
 */
#include "game_levels.h"

#include <filesystem>
#include <memory>
#include <string>

#include "app/component_types.h"
#include "cloth_gameplay/cloth_roll.h"
#include "engine/prefs/prefs_store.h"
#include "engine/world.h"
#include "game_flow/game_data.h"
#include "game_flow/game_services.h"

namespace gamebench {
namespace {

constexpr int kLevels = 30;

// Counts rObject itself and then its whole subtree, adding to what rWeight already holds.
void CountRolls(const eng::SceneObject& rObject, LevelWeight& rWeight) {
  if (const ClothRoll* roll = rObject.GetComponent<ClothRoll>()) {
    ++rWeight.pieces;
    rWeight.particles += static_cast<int>(roll->OriginalVertices().size());
  }
  for (const auto& child : rObject.Children()) CountRolls(*child, rWeight);
}

std::vector<LevelWeight> Weigh() {
  app::RegisterComponentTypes();
  std::vector<LevelWeight> weights;
  for (int level = 1; level <= kLevels; ++level) {
    // A World per level, so nothing of the one before is left in it.
    eng::World world;
    eng::MemoryPrefsStore prefs;
    std::unique_ptr<GameServices> services =
        GameServices::Create(world, TAILOR_ASSETS_DIR, prefs, std::filesystem::temp_directory_path());
    // One failed start drops the levels weighed so far, so callers get the full list or an empty
    // one.
    if (services == nullptr) return {};
    // The counter is zero-based and the scene name one-based: level 1 sets 0 and loads "1".
    GameData::SetCurGameLevel(level - 1);
    world.LoadScene(std::to_string(level));
    // The rolls build their sheets in their first frames.
    for (int frame = 0; frame < 3; ++frame) world.RunFrame(eng::Time::kHeadlessFrame);
    LevelWeight weight;
    weight.level = level;
    if (const eng::SceneObject* rolls = world.FindObject("Rolls")) CountRolls(*rolls, weight);
    weights.push_back(weight);
    // Ends the services while the world and prefs they were created with still exist.
    services.reset();
  }
  return weights;
}

}  // namespace

const std::vector<LevelWeight>& WeighLevels() {
  static const std::vector<LevelWeight> weights = Weigh();
  return weights;
}

LevelWeight HeaviestLevel() {
  LevelWeight heaviest;
  for (const LevelWeight& weight : WeighLevels()) {
    // On a full tie the earlier level stays.
    if (weight.particles > heaviest.particles ||
        (weight.particles == heaviest.particles && weight.pieces > heaviest.pieces)) {
      heaviest = weight;
    }
  }
  return heaviest;
}

}  // namespace gamebench
