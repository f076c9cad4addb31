// A level of cloth play built in code in a headless World: the camera with its manager and focus
// point, the paper, the solver, the play controller with its level manager, cover, body and effect,
// and rolls placed as the level scenes place them. The level table is a test table
// (tests/data/game/cloth/GameData/AllLevelsInfo.json): the level counter picks clothAmount,
//   counter 0 -> 2, 1 -> 1, 2 -> 3, 3 -> 5, any other -> 2.
// Presses go through the real input: a tap queued on the frame driver at the screen point of the
// roll's collider centre, seen through the main camera.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "cloth_gameplay/camera_manager.h"
#include "cloth_gameplay/cloth_mesh_create.h"
#include "cloth_gameplay/cloth_roll.h"
#include "cloth_gameplay/player_controller.h"
#include "engine/assets/resources_store.h"
#include "engine/cloth/cloth_components.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs_store.h"
#include "engine/scene3d/scene3d.h"
#include "game_flow/game_data.h"
#include "game_flow/game_resources.h"
#include "game_flow/level_info.h"
#include "game_types.h"
#include "world_fixture.h"

namespace gametest {

inline std::filesystem::path ClothTestAssets(const char* rFolder = "game/cloth") {
  return std::filesystem::path(TAILOR_TEST_DATA_DIR) / rFolder;
}

class ClothPlayTest : public enginetest::WorldTest {
 protected:
  static constexpr float kRollHeight = 0.0045f;

  explicit ClothPlayTest(const char* rAssets = "game/cloth") {
    RegisterGameTypes();
    GameData::Bind(&prefs);
    store = std::make_unique<eng::ResourcesStore>(world, ClothTestAssets(rAssets));
    GameResources::Bind(store.get());
  }
  ~ClothPlayTest() override {
    // The level's objects go before the store they were built from.
    GameResources::Bind(nullptr);
    GameData::Bind(nullptr);
  }

  // The rig of a level; the level counter (and so clothAmount) is set first.
  void BuildRig(int rLevelCounter = 0) {
    GameData::SetCurGameLevel(rLevelCounter);
    eng::SceneObject& cameraObject = world.CreateObject("Camera");
    cameraObject.GetTransform().SetPosition({0.0f, 3.0f, -0.8f});
    cameraObject.GetTransform().SetEulerAngles({75.0f, 0.0f, 0.0f});
    eng::Camera& camera = cameraObject.AddComponent<eng::Camera>();
    camera.isMain = true;
    focus = &world.CreateObject("FocusPos");
    focus->GetTransform().SetPosition({0.0f, 1.6f, -0.43f});
    cameraManager = &cameraObject.AddComponent<CameraManager>();
    cameraManager->focusPos = focus;

    paper = &world.CreateObject("Paper");
    paper->SetLayer(eng::LayerMask::NameToLayer("Paper"));
    paper->GetTransform().SetPosition({0.0f, 0.001f, 0.0f});
    paper->AddComponent<eng::BoxCollider>().size = {0.9f, 0.002f, 1.2f};

    eng::SceneObject& solverObject = world.CreateObject("Solver");
    solverObject.AddComponent<eng::ClothSolver>();  // the settings are read when it is created
    solver = solverObject.GetComponent<eng::ClothSolver>();
    clothsim::SolverSettings settings = solver->settings;
    settings.surfaceHeight = 0.002f;
    solver->ApplySettings(settings);

    cover = &world.CreateObject("Cover");
    cover->GetTransform().SetPosition({0.0f, 4.0f, 0.0f});
    body = &world.CreateObject("Body");
    body->GetTransform().SetPosition({0.0f, -0.4f, 0.0f});
    eng::SceneObject& effectObject = world.CreateObject("Effect");
    effect = &effectObject.AddComponent<eng::ParticleSystem>();
    effect->playOnActivation = false;
    effect->bursts = {{0.0f, 10}};

    eng::SceneObject& managers = world.CreateObject("Managers");
    controller = &managers.AddComponent<PlayerController>();
    controller->simSolver = solver;
    controller->cover = cover;
    controller->body = body;
    controller->effect = effect;
    managers.AddComponent<LevelManager>();
  }

  // A roll as the level scenes place one: its sheet's row 0 at rOrigin (x, z), turned rYaw about +y.
  ClothRoll& AddRoll(const std::string& rName, glm::vec2 rOrigin, float rYaw, int rLength = 26, int rWidth = 20) {
    eng::SceneObject& object = world.CreateObject(rName);
    object.SetLayer(eng::LayerMask::NameToLayer("Cloth"));
    object.GetTransform().SetPosition({rOrigin.x, kRollHeight, rOrigin.y});
    object.GetTransform().SetEulerAngles({0.0f, rYaw, 0.0f});
    object.AddComponent<eng::MeshHolder>();
    ClothMeshCreate& mesh = object.AddComponent<ClothMeshCreate>();
    mesh.length = rLength;
    mesh.width = rWidth;
    object.AddComponent<eng::MeshCollider>();
    object.AddComponent<eng::ClothBody>();
    object.AddComponent<eng::ClothRenderer>();
    object.AddComponent<eng::ClothCollider>();
    ClothRoll& roll = object.AddComponent<ClothRoll>();
    roll.length = rLength;
    roll.width = rWidth;
    return roll;
  }

  // The two big pieces of the level scenes: one from the near edge, one from the far edge; their
  // sheets overlap over the paper and their rolled ends lie off it.
  ClothRoll& AddNear(const std::string& rName = "Near") { return AddRoll(rName, {-0.5f, -0.8f}, 0.0f, 26, 20); }
  ClothRoll& AddFar(const std::string& rName = "Far") { return AddRoll(rName, {0.45f, 0.8f}, 180.0f, 24, 18); }
  ClothRoll& AddLeft(const std::string& rName = "Left") { return AddRoll(rName, {-0.8f, 0.45f}, 90.0f, 22, 18); }
  ClothRoll& AddRight(const std::string& rName = "Right") { return AddRoll(rName, {0.8f, -0.45f}, -90.0f, 22, 18); }

  // Top-left screen pixels of a world point through the main camera.
  glm::vec2 ScreenOf(const glm::vec3& rWorld) {
    const eng::Camera* camera = eng::Camera::Main(world);
    const glm::vec3 point = camera->WorldToScreenPoint(rWorld);
    return {point.x, world.ScreenSize().y - point.y};
  }
  // A tap at a screen point; runs the two frames of the tap.
  void TapAt(glm::vec2 rTopLeft) {
    driver.QueueTap(rTopLeft.x, rTopLeft.y);
    Frames(2);
  }
  // A closed roll is pressed at its collider's centre; an open one on its sheet near the fixed end,
  // off the paper (a press that also met the paper would move the camera in too).
  void Press(const ClothRoll& rRoll) {
    if (!rRoll.isOpen) {
      TapAt(ScreenOf(rRoll.PickCollider()->WorldCenter()));
      return;
    }
    const float across = ClothMeshCreate::kCell * static_cast<float>(rRoll.width) * 0.5f;
    TapAt(ScreenOf(rRoll.Owner().GetTransform().TransformPoint({across, 0.0f, 0.075f})));
  }
  // A point of the paper that no sheet covers in these layouts: its near-right corner region.
  void PressPaper() { TapAt(ScreenOf({0.4f, 0.003f, -0.55f})); }
  // A point on nothing at all.
  void PressNothing() { TapAt(ScreenOf({1.6f, 0.0f, -0.3f})); }

  // Frames until the play state is rState (true) or rMaxFrames passed.
  bool RunUntilState(EPlayState rState, int rMaxFrames = 300) {
    for (int i = 0; i < rMaxFrames; ++i) {
      if (controller->CurState() == rState) return true;
      Frame();
    }
    return controller->CurState() == rState;
  }
  // Spreads or rolls back and waits for the state to come back to Normal.
  void PressAndSettle(const ClothRoll& rRoll) {
    Press(rRoll);
    ASSERT_TRUE(RunUntilState(EPlayState::Normal)) << "the roll's sequence never ended";
  }

  eng::MemoryPrefsStore prefs;
  std::unique_ptr<eng::ResourcesStore> store;
  eng::SceneObject* focus = nullptr;
  CameraManager* cameraManager = nullptr;
  eng::SceneObject* paper = nullptr;
  eng::ClothSolver* solver = nullptr;
  eng::SceneObject* cover = nullptr;
  eng::SceneObject* body = nullptr;
  eng::ParticleSystem* effect = nullptr;
  PlayerController* controller = nullptr;
};

}  // namespace gametest
