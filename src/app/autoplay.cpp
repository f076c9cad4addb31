#include "app/autoplay.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>
#include <vector>

#include "app/headless_run.h"
#include "app/widget_locator.h"
#include "cloth_gameplay/cloth_layering.h"
#include "cloth_gameplay/cloth_roll.h"
#include "cloth_gameplay/player_controller.h"
#include "engine/log.h"
#include "engine/physics/physics.h"
#include "engine/platform/headless/headless_driver.h"
#include "engine/scene_object.h"
#include "engine/trace.h"
#include "engine/ui/ui_pointer.h"
#include "engine/world.h"
#include "game_flow/game_data.h"
#include "game_flow/game_manager.h"
#include "game_flow/ui_manager.h"
#include "ui_framework/ov_controller.h"

namespace app {
namespace {

constexpr const char* kStartButton = "BeginPanel/StartPanel/StartBtn";

bool IsViewOpen(const char* rTable) {
  OV_Controller* controller = UIManager::IsInit() ? UIManager::Instance() : nullptr;
  if (controller == nullptr) return false;
  for (OV_AbstractView* view : controller->ViewPool()) {
    if (view->VIEWTABLE == rTable && view->isOpen) return true;
  }
  return false;
}

bool Lists(const ClothRoll* rRoll, const ClothRoll* rOther) { return rRoll->ListsAbove(rOther); }

void CollectRolls(const eng::SceneObject& rObject, std::vector<ClothRoll*>& rOut) {
  if (!rObject.ActiveInHierarchy() || rObject.IsDestroying()) return;
  if (ClothRoll* roll = rObject.GetComponent<ClothRoll>(); roll != nullptr && roll->IsUsable()) rOut.push_back(roll);
  for (const auto& child : rObject.Children()) CollectRolls(*child, rOut);
}

// The usable rolls of the level, in the scene's order (the same every run).
std::vector<ClothRoll*> LevelRolls(eng::World& rWorld) {
  std::vector<ClothRoll*> rolls;
  for (const auto& root : rWorld.Roots()) CollectRolls(*root, rolls);
  return rolls;
}

std::optional<eng::RaycastHit> Pick(eng::World& rWorld, glm::vec2 rEngineScreen, const char* rLayer) {
  const eng::Camera* camera = eng::Camera::Main(rWorld);
  const int layer = eng::LayerMask::NameToLayer(rLayer);
  if (camera == nullptr || layer < 0) return std::nullopt;
  return eng::Physics::Raycast(rWorld, camera->ScreenPointToRay(rEngineScreen), PlayerController::kPickDistance,
                               1u << static_cast<unsigned>(layer));
}

// The engine's screen point (bottom-left origin) of a world point, if it lies on the screen in front.
std::optional<glm::vec2> OnScreen(eng::World& rWorld, const glm::vec3& rWorldPoint) {
  const eng::Camera* camera = eng::Camera::Main(rWorld);
  if (camera == nullptr) return std::nullopt;
  const glm::vec3 point = camera->WorldToScreenPoint(rWorldPoint);
  const glm::vec2 screen = rWorld.ScreenSize();
  if (!(point.z > 0.0f) || point.x < 1.0f || point.y < 1.0f || point.x > screen.x - 1.0f || point.y > screen.y - 1.0f) {
    return std::nullopt;
  }
  return glm::vec2(point.x, point.y);
}

std::string Seconds(double rSeconds) {
  std::ostringstream text;
  text << std::fixed << std::setprecision(2) << rSeconds;
  return text.str();
}

}  // namespace

AutoPlayer::AutoPlayer(eng::World& rWorld, eng::HeadlessDriver& rDriver, RunControl& rControl, std::ostream& rOut,
                       std::optional<int> rLevels)
    : WorldSystem(rWorld), mDriver(rDriver), mControl(rControl), mOut(rOut), mLevels(rLevels) {}

void AutoPlayer::RunStage(eng::EFrameStage, float) {
  if (mDone || mControl.QuitRequested()) return;
  eng::World& world = GetWorld();
  const GameManager* manager = GameManager::Instance();
  if (mLevel && manager != nullptr && manager->CurStatus() == EGameStatus::Complete) EndLevel();
  if (mDone) return;
  if (world.GetTime().frameCount < mWaitUntilFrame) return;
  mWaitingFor.clear();
  const bool tapped = Think();
  if (mDone) return;
  if (tapped) {
    mLastProgress = world.GetTime().time;
    mWaitUntilFrame = world.GetTime().frameCount + kFramesAfterTap;
    return;
  }
  // A roll on its way or a level on its way out is progress too: only waiting for nothing is a stall.
  const PlayerController* controller = PlayerController::Instance();
  if (controller != nullptr && (controller->MovingRoll() != nullptr || controller->FinishStarted())) {
    mLastProgress = world.GetTime().time;
  }
  if (world.GetTime().time - mLastProgress > kStallSeconds) {
    std::string panels;
    if (OV_Controller* views = UIManager::IsInit() ? UIManager::Instance() : nullptr) {
      for (OV_AbstractView* view : views->ViewPool()) {
        if (view->isOpen) panels += (panels.empty() ? "" : ", ") + view->VIEWTABLE;
      }
    }
    Fail("for " + Seconds(kStallSeconds) + " s of game time the game has shown nothing the built-in player can press (scene " +
         world.ActiveSceneName() + ", status " + GameStatusName(manager != nullptr ? manager->CurStatus() : EGameStatus::None) +
         ", open panels: " + (panels.empty() ? std::string("none") : panels) + ")" +
         (mWaitingFor.empty() ? std::string("; it plays the levels, the begin panel's start button and the reward panels") : ": " + mWaitingFor));
  }
}

bool AutoPlayer::Think() {
  const GameManager* manager = GameManager::Instance();
  if (manager == nullptr) return false;
  // Checked before anything else: the level refuses itself under the opening mask, and the game
  // then goes back to the shop, where the start button would bring the same level again.
  if (const PlayerController* controller = PlayerController::Instance(); controller != nullptr && controller->IsRefused()) {
    Fail("level " + GetWorld().ActiveSceneName() + " was refused (see the errors above)");
    return false;
  }
  // The mask covers the screen while a scene changes: nothing to press through it.
  if (IsViewOpen("SwitchMaskPanel")) return false;
  if (manager->CurStatus() == EGameStatus::Gaming) {
    PlayerController* controller = PlayerController::Instance();
    if (controller == nullptr || controller->Owner().IsDestroying()) return false;
    return PlayLevel(*controller);
  }
  if (manager->CurStatus() == EGameStatus::Begin) return PlayShop();
  if (manager->CurStatus() == EGameStatus::Complete) return PlayReward();
  return false;
}

bool AutoPlayer::PlayReward() {
  UiWidgetLocator locator(GetWorld());
  std::string reason;
  // Each button is pressed only once it can take a tap (shown, interactable, not covered).
  auto tapIfReady = [&](const char* rPath) {
    const std::optional<glm::vec2> point = locator.Locate(rPath, reason);
    if (point) Tap(*point);
    return point.has_value();
  };
  if (IsViewOpen("PrizePanel")) return tapIfReady("PrizePanel/CollectBtn");
  if (!IsViewOpen("GameCompletePanel")) return false;  // the client is still clapping
  if (tapIfReady("GameCompletePanel/OpenPrizeBtn")) return true;
  return tapIfReady(mCompleted % 2 == 1 ? "GameCompletePanel/MultipleRVBtn" : "GameCompletePanel/NextBtn");
}

bool AutoPlayer::PlayShop() {
  std::string reason;
  const std::optional<glm::vec2> point = UiWidgetLocator(GetWorld()).Locate(kStartButton, reason);
  if (!point) return false;  // not shown yet (the client is still walking in)
  Tap(*point);
  return true;
}

bool AutoPlayer::PlayLevel(PlayerController& rController) {
  eng::World& world = GetWorld();
  if (!mLevel) {
    mLevel = LevelRun{};
    mLevel->level = GameData::CurGameLevel() + 1;
    mLevel->startTime = world.GetTime().time;
    mLevel->startWall = std::chrono::steady_clock::now();
  }
  const EPlayState state = rController.CurState();
  if (state == EPlayState::Focus) {
    // Looking at the paper: any tap looks back.
    const std::optional<glm::vec2> point = FreePoint();
    if (!point) return false;
    Tap(*point);
    return true;
  }
  if (state != EPlayState::Normal || rController.MovingRoll() != nullptr) return false;
  // Aim only once the camera has come back to rest: a point worked out on a moving picture would
  // land somewhere else a frame later.
  if (const eng::Camera* camera = eng::Camera::Main(world)) {
    const glm::vec3 position = camera->GetTransform().Position();
    const bool moved = mCameraSeen && glm::distance(position, mCameraPosition) > 1e-5f;
    mCameraPosition = position;
    mCameraSeen = true;
    if (moved) return false;
  }
  if (!mLevel->lookedAtPaper) {
    if (const std::optional<glm::vec2> paper = PointOnPaper()) {
      mLevel->lookedAtPaper = true;
      Tap(*paper);
      return true;
    }
    // A panel on its way out may lie over the paper for a frame or two; a level whose paper stays
    // out of reach is played without the look.
    if (++mLevel->paperLooks < kPaperLooks) return false;
    mLevel->lookedAtPaper = true;
  }
  std::string why;
  ClothRoll* roll = ChooseRoll(rController, why);
  if (roll == nullptr) {
    if (!why.empty()) Fail(why);
    return false;
  }
  const std::optional<glm::vec2> point = PointOnRoll(*roll);
  if (!point) {
    // A panel on its way out may still lie over it for a frame; it is a stall only if it stays so.
    mWaitingFor = "no point of the roll '" + roll->Owner().Path() + "' can be tapped (covered or off the screen)";
    return false;
  }
  Tap(*point);
  return true;
}

ClothRoll* AutoPlayer::ChooseRoll(const PlayerController& rController, std::string& rWhy) {
  std::vector<const ClothRoll*> open;
  for (const eng::Ref<ClothRoll>& roll : rController.AlreadySpreadClothes()) {
    if (const ClothRoll* live = roll.Get()) open.push_back(live);
  }
  const std::span<const ClothRoll* const> opened(open);
  if (!InLayeringOrder(opened, &Lists)) {
    // A piece went on too early: take pieces back off, the last opened first (the rule allows that
    // one unless another open piece overlaps it from later, which cannot be the last).
    for (size_t i = open.size(); i-- > 0;) {
      if (MayRollBack(opened, i, &Lists)) {
        if (mLevel) ++mLevel->takenBack;
        return const_cast<ClothRoll*>(open[i]);
      }
    }
    rWhy = "level " + GetWorld().ActiveSceneName() + ": the open rolls are out of layering order and none may be rolled back";
    return nullptr;
  }
  const std::optional<int> amount = rController.ClothAmount();
  const std::vector<ClothRoll*> rolls = LevelRolls(GetWorld());
  if (!amount) {
    rWhy = "level " + GetWorld().ActiveSceneName() + " has no level table row for the finish test";
    return nullptr;
  }
  if (static_cast<int>(rolls.size()) < *amount) {
    rWhy = "level " + GetWorld().ActiveSceneName() + " asks for " + std::to_string(*amount) + " spread rolls and has " +
           std::to_string(rolls.size()) + ": taps cannot finish it";
    return nullptr;
  }
  const auto isOpen = [&open](const ClothRoll* rRoll) { return std::find(open.begin(), open.end(), rRoll) != open.end(); };
  // Candidates keep the open list in layering order: none of the rolls above them is open yet.
  std::vector<ClothRoll*> candidates;
  for (ClothRoll* roll : rolls) {
    if (isOpen(roll)) continue;
    const bool coversOpen = std::any_of(open.begin(), open.end(), [roll](const ClothRoll* rOpen) { return roll->ListsAbove(rOpen); });
    if (!coversOpen) candidates.push_back(roll);
  }
  // The lowest first: a roll that no other closed roll lies under.
  for (ClothRoll* roll : candidates) {
    const bool onTopOfClosed = std::any_of(rolls.begin(), rolls.end(), [&](const ClothRoll* rOther) {
      return rOther != roll && !isOpen(rOther) && rOther->ListsAbove(roll);
    });
    if (!onTopOfClosed) return roll;
  }
  if (!candidates.empty()) return candidates.front();
  // Every closed roll lies above an open one: the open pieces came in an order that leads nowhere.
  // Take the last one back off (the rule always allows the last opened) and try again from there.
  if (!open.empty() && mLevel && mLevel->takenBack < 2 * static_cast<int>(rolls.size())) {
    ++mLevel->takenBack;
    return const_cast<ClothRoll*>(open.back());
  }
  rWhy = "level " + GetWorld().ActiveSceneName() + ": no closed roll can be spread in layering order, with " +
         std::to_string(open.size()) + " of " + std::to_string(*amount) + " open";
  return nullptr;
}

std::optional<glm::vec2> AutoPlayer::PointOnRoll(const ClothRoll& rRoll) const {
  eng::World& world = GetWorld();
  const eng::MeshCollider* collider = rRoll.PickCollider();
  if (collider == nullptr) return std::nullopt;
  std::vector<glm::vec3> candidates{collider->WorldCenter()};
  const eng::Transform& transform = rRoll.Owner().GetTransform();
  const std::vector<glm::vec3>& vertices = collider->Vertices();
  const size_t stride = std::max<size_t>(1, vertices.size() / 64);
  for (size_t i = 0; i < vertices.size(); i += stride) candidates.push_back(transform.TransformPoint(vertices[i]));
  std::optional<glm::vec2> alsoPaper;
  for (const glm::vec3& candidate : candidates) {
    const std::optional<glm::vec2> screen = OnScreen(world, candidate);
    if (!screen || eng::IsPointOverUi(world, *screen)) continue;
    const std::optional<eng::RaycastHit> hit = Pick(world, *screen, "Cloth");
    if (!hit || hit->object != &rRoll.Owner()) continue;
    const glm::vec2 topLeft(screen->x, world.ScreenSize().y - screen->y);
    // A point that also meets the paper would make the camera look at it too: keep it in reserve.
    if (!Pick(world, *screen, "Paper")) return topLeft;
    if (!alsoPaper) alsoPaper = topLeft;
  }
  return alsoPaper;
}

std::optional<glm::vec2> AutoPlayer::PointOnPaper() const {
  eng::World& world = GetWorld();
  const int layer = eng::LayerMask::NameToLayer("Paper");
  // The paper's collider: the first collider on the "Paper" layer under the camera's view.
  const eng::Collider* paper = nullptr;
  std::vector<const eng::SceneObject*> stack;
  for (const auto& root : world.Roots()) stack.push_back(root.get());
  while (!stack.empty() && paper == nullptr) {
    const eng::SceneObject* object = stack.back();
    stack.pop_back();
    if (!object->ActiveInHierarchy() || object->IsDestroying()) continue;
    if (object->Layer() == layer) paper = object->GetComponent<eng::Collider>();
    for (const auto& child : object->Children()) stack.push_back(child.get());
  }
  if (paper == nullptr) return std::nullopt;
  const std::optional<glm::vec2> centre = OnScreen(world, paper->WorldCenter());
  if (!centre) return std::nullopt;
  // Around the centre on a widening ring, the first point that meets the paper and no cloth.
  for (int ring = 0; ring <= 6; ++ring) {
    const int spokes = ring == 0 ? 1 : 8;
    for (int spoke = 0; spoke < spokes; ++spoke) {
      const float angle = 6.2831853f * static_cast<float>(spoke) / static_cast<float>(spokes);
      const glm::vec2 point = *centre + 12.0f * static_cast<float>(ring) * glm::vec2(std::cos(angle), std::sin(angle));
      if (eng::IsPointOverUi(world, point) || Pick(world, point, "Cloth") || !Pick(world, point, "Paper")) continue;
      return glm::vec2(point.x, world.ScreenSize().y - point.y);
    }
  }
  return std::nullopt;
}

std::optional<glm::vec2> AutoPlayer::FreePoint() const {
  eng::World& world = GetWorld();
  const glm::vec2 screen = world.ScreenSize();
  for (const glm::vec2 share : {glm::vec2(0.5f, 0.5f), glm::vec2(0.5f, 0.3f), glm::vec2(0.5f, 0.7f), glm::vec2(0.2f, 0.5f)}) {
    const glm::vec2 point = screen * share;
    if (!eng::IsPointOverUi(world, point)) return glm::vec2(point.x, screen.y - point.y);
  }
  return std::nullopt;
}

void AutoPlayer::Tap(glm::vec2 rTopLeft) {
  const auto round = [](float rValue) { return std::round(static_cast<double>(rValue) * 1000.0) / 1000.0; };
  eng::Trace::Emit("press", {{"x", round(rTopLeft.x)}, {"y", round(rTopLeft.y)}});
  mDriver.QueueTap(rTopLeft.x, rTopLeft.y);
  if (mLevel) ++mLevel->presses;
}

void AutoPlayer::EndLevel() {
  const LevelRun run = *mLevel;
  mLevel.reset();
  ++mCompleted;
  mLastProgress = GetWorld().GetTime().time;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - run.startWall).count();
  mOut << "autoplay: level " << run.level << " complete: " << run.presses << " presses, "
       << Seconds(GetWorld().GetTime().time - run.startTime) << " s game time, " << Seconds(wall) << " s wall time\n";
  mOut.flush();
  if (mLevels && mCompleted >= *mLevels) {
    mDone = true;
    mControl.RequestQuit(0);
  }
}

void AutoPlayer::Fail(const std::string& rWhy) {
  eng::Log::Error("autoplay: " + rWhy);
  mDone = true;
  mControl.RequestQuit(1);
}

}  // namespace app
