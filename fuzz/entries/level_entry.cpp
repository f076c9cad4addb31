// A level as the game loads it. The level checker in tools/ is Python and reads the files itself;
// what it checks (the rolls, their HigherClothes, clothAmount, the level table's rows) reaches the
// game through the level scene and the level table, so this fuzzes those two documents in C++ as the
// game reads them: the scene built by the resources store with the game's services, its first frames
// (the play controller's level check, the rolls' own checks, the level manager reading the table),
// then every roll pressed in turn through the real input, as a player would, for a few seconds of play.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "cloth_gameplay/cloth_roll.h"
#include "cloth_gameplay/player_controller.h"
#include "engine/physics/physics.h"
#include "engine/platform/headless/headless_driver.h"
#include "engine/prefs/prefs_store.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "fuzz_scratch.h"
#include "game_flow/game_services.h"
#include "game_flow/level_info.h"

namespace fuzzentry {
namespace fs = std::filesystem;

namespace {

// Four seconds of play: long enough for the check, a spread and a roll-back, short enough that the
// fuzzer still runs a few inputs a second.
constexpr int kPlayFrames = 240;
// A tap lands (down, up) and the game answers it before the next look.
constexpr int kFramesBetweenLooks = 4;

void CollectRolls(const eng::SceneObject& rObject, std::vector<eng::Ref<ClothRoll>>& rRolls) {
  if (ClothRoll* roll = rObject.GetComponent<ClothRoll>()) rRolls.emplace_back(roll);
  for (const auto& child : rObject.Children()) CollectRolls(*child, rRolls);
}

// A tap at the screen point of the roll's collider centre, when that point lies on the screen.
void Press(eng::World& rWorld, eng::HeadlessDriver& rDriver, const ClothRoll& rRoll) {
  const eng::Camera* camera = eng::Camera::Main(rWorld);
  const eng::MeshCollider* collider = rRoll.PickCollider();
  if (camera == nullptr || collider == nullptr) return;
  const glm::vec3 point = camera->WorldToScreenPoint(collider->WorldCenter());
  const glm::vec2 screen = rWorld.ScreenSize();
  if (!std::isfinite(point.x) || !std::isfinite(point.y) || point.x < 0.0f || point.y < 0.0f || point.x > screen.x ||
      point.y > screen.y) {
    return;
  }
  rDriver.QueueTap(point.x, screen.y - point.y);
}

// Returns the most rolls that lay open at once.
int Play(eng::World& rWorld, eng::HeadlessDriver& rDriver) {
  std::vector<eng::Ref<ClothRoll>> rolls;
  size_t next = 0;
  int mostOpen = 0;
  for (int frame = 0; frame < kPlayFrames; frame += kFramesBetweenLooks) {
    rDriver.Frames(kFramesBetweenLooks);
    PlayerController* controller = PlayerController::Instance();
    if (controller == nullptr) continue;
    mostOpen = std::max(mostOpen, static_cast<int>(controller->AlreadySpreadClothes().size()));
    if (controller->IsRefused() || controller->FinishStarted()) continue;
    if (controller->CurState() != EPlayState::Normal || controller->MovingRoll() != nullptr) continue;
    if (rolls.empty()) {
      for (const auto& root : rWorld.Roots()) CollectRolls(*root, rolls);
      if (rolls.empty()) return mostOpen;
    }
    const ClothRoll* roll = rolls[next++ % rolls.size()].Get();
    if (roll != nullptr) Press(rWorld, rDriver, *roll);
  }
  return mostOpen;
}

}  // namespace

Outcome RunLevel(std::span<const uint8_t> rBytes) {
  PrepareProcess();
  const fs::path& assets = ShippedAssetsCopy();
  const std::vector<std::string_view> parts = SplitParts(rBytes, 2);
  static const std::string shippedTable = ShippedFile("GameData/AllLevelsInfo.json");
  WriteFile(assets / "Scenes/1.json", parts[0]);
  WriteFile(assets / "GameData/AllLevelsInfo.json", parts.size() > 1 ? parts[1] : shippedTable);
  const fs::path data = FreshFolder("level-data");

  Outcome outcome;
  ErrorCapture errors;
  AllLevelsInfo::ForgetLoaded();
  {
    eng::World world;
    eng::MemoryPrefsStore prefs;
    eng::HeadlessDriver driver(world);
    std::unique_ptr<GameServices> services = GameServices::Create(world, assets, prefs, data);
    if (services == nullptr) {
      outcome.broken = "the game's services did not start over the shipped assets";
    } else if (world.LoadScene("1")) {
      driver.Frame();  // the scene loads at the end of the frame that asked for it
      outcome.reached = Play(world, driver);
    }
    for (const auto& root : world.Roots()) world.Destroy(*root);
    driver.Frame();
    services.reset();
  }
  AllLevelsInfo::ForgetLoaded();
  outcome.errors = errors.Errors();
  if (outcome.broken.empty()) outcome.broken = errors.Broken();
  return outcome;
}

}  // namespace fuzzentry
