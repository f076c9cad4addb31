/*
 * Gathers what a level lacks before it can be played, as readable messages plus a count of
 * unusable rolls. CheckLevelData tests the camera, the controller's references and the level
 * table, then walks the object tree from each root with CheckObjects, which adds to the same
 * result. Nothing stops at the first fault, so one run reports them together.
 */
#include "cloth_gameplay/level_check.h"

#include "cloth_gameplay/camera_manager.h"
#include "cloth_gameplay/cloth_roll.h"
#include "cloth_gameplay/player_controller.h"
#include "engine/physics/physics.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "game_flow/game_data.h"
#include "game_flow/level_info.h"

namespace {

std::string Quote(const eng::SceneObject& rObject) { return "'" + rObject.Path() + "'"; }

// Active objects of the level (persistent objects included: a roll never is one).
void CheckObjects(const eng::SceneObject& rObject, int rClothLayer, LevelCheck& rCheck) {
  // Returning here also skips the children, which cannot be active under an inactive parent.
  if (!rObject.ActiveInHierarchy() || rObject.IsDestroying()) return;
  // Presses look for the Cloth layer, so a collider there without a roll would be hit with nothing
  // to spread.
  if (rObject.Layer() == rClothLayer && rObject.GetComponent<ClothRoll>() == nullptr &&
      rObject.GetComponent<eng::Collider>() != nullptr) {
    rCheck.faults.push_back(Quote(rObject) + " has a collider on the layer \"Cloth\" but no ClothRoll for a press to spread");
  }
  if (const ClothRoll* roll = rObject.GetComponent<ClothRoll>()) {
    // Only counted, because the roll has logged its own reason. A roll not yet activated reports
    // "not started" and counts as well, so this check belongs after the rolls' first activation.
    if (!roll->Problem().empty()) ++rCheck.brokenRolls;
  }
  for (const auto& child : rObject.Children()) CheckObjects(*child, rClothLayer, rCheck);
}

}  // namespace

LevelCheck CheckLevelData(const PlayerController& rController) {
  LevelCheck check;
  eng::World& world = rController.GetWorld();
  const std::string controller = "the PlayerController on " + Quote(rController.Owner());
  if (eng::Camera::Main(world) == nullptr) check.faults.push_back("the level has no camera to press through");
  const CameraManager* camera = CameraManager::Instance();
  if (camera == nullptr) {
    // The close-up point is looked at only when a manager exists, so a missing manager gives one
    // message, not two.
    check.faults.push_back("the level has no CameraManager to move the camera to the paper");
  } else if (camera->focusPos.IsNone()) {
    check.faults.push_back("the CameraManager on " + Quote(camera->Owner()) + " has no focusPos (the close-up point)");
  }
  if (rController.simSolver.IsNone()) check.faults.push_back(controller + " has no simSolver (the level's ClothSolver)");
  if (rController.cover.IsNone()) check.faults.push_back(controller + " has no cover (the object the finish lowers)");
  if (rController.body.IsNone()) check.faults.push_back(controller + " has no body (the object the finish raises)");
  if (rController.effect.IsNone()) check.faults.push_back(controller + " has no effect (the finish's ParticleSystem)");
  const LevelManager* levels = LevelManager::Instance();
  if (levels == nullptr) {
    // Only too few rows is a fault; a table with more rows than MaxGameLevel passes.
    check.faults.push_back("the level has no LevelManager to hold the level table for the finish test");
  } else if (static_cast<int>(levels->AllLevelInfos().size()) < GameData::MaxGameLevel) {
    check.faults.push_back("the level table " + std::string(AllLevelsInfo::kPath) + " held by " + Quote(levels->Owner()) +
                           " has " + std::to_string(levels->AllLevelInfos().size()) + " rows; the game needs one for each of its " +
                           std::to_string(GameData::MaxGameLevel) + " levels");
  }
  // Looked up once and passed down, so the walk compares plain numbers for each object.
  const int clothLayer = eng::LayerMask::NameToLayer("Cloth");
  for (const auto& root : world.Roots()) CheckObjects(*root, clothLayer, check);
  return check;
}
