#include "app/autoplay.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>
#include <vector>

#include "app/autoplay_plan.h"
#include "app/headless_run.h"
#include "app/widget_locator.h"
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
#include "screens/store_scroll_page.h"
#include "screens/view_store_panel.h"
#include "ui_framework/ov_controller.h"

namespace app {
namespace {

constexpr const char* kStartButton = "BeginPanel/StartPanel/StartBtn";
constexpr const char* kStoreButton = "BeginPanel/ShopBtn";
constexpr const char* kUnlockButton = "StorePanel/Main/BG/RandomUnlockBtn";
constexpr const char* kStoreCloseButton = "StorePanel/Main/CloseBtn";
constexpr const char* kStorePage = "StorePanel/Main/BG/StoreScrollPage";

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
  if (!mGesture.empty()) {
    const eng::PointerEvent next = mGesture.front();
    mGesture.erase(mGesture.begin());
    mDriver.QueuePointer(next.kind, next.position.x, next.position.y);
    mLastProgress = world.GetTime().time;
    if (mGesture.empty()) mWaitUntilFrame = world.GetTime().frameCount + kFramesAfterTap;
    return;
  }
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
  if (IsViewOpen("StorePanel")) return PlayStore();
  std::string reason;
  const std::optional<glm::vec2> point = UiWidgetLocator(GetWorld()).Locate(kStartButton, reason);
  if (!point) return false;  // not shown yet (the client is still walking in)
  if (mCompleted > 0 && mCompleted % kStoreEveryLevels == 0 && mStoreVisitedAt != mCompleted) {
    const std::optional<glm::vec2> store = SteadyPoint(kStoreButton);
    if (store) Tap(*store);
    return store.has_value();
  }
  Tap(*point);
  return true;
}

bool AutoPlayer::PlayStore() {
  ViewStorePanel* store = UIManager::IsInit() ? UIManager::Instance()->GetViewModule<ViewStorePanel>("StorePanel") : nullptr;
  if (store == nullptr || store->IsClosing()) return false;  // on its way out: the begin panel comes back
  if (!mStore || mStore->completed != mCompleted) {
    mStore = StoreVisit{mCompleted, GameData::CurGameLevel() + 1, GameData::PlayerMoney()};
    mStoreVisitedAt = mCompleted;
  }
  StoreScrollPage* page = store->mCurrentPage.Get();
  if (page == nullptr || !page->CanControl()) return false;  // a random unlock is running
  StoreVisit& visit = *mStore;
  const int price = store->mUnlockPrice;
  // The store charges as the unlock starts: a tap that landed shows in the coins.
  if (!visit.bought && visit.moneyAtEntry - GameData::PlayerMoney() >= price) visit.bought = true;
  if (!visit.bought && GameData::PlayerMoney() >= price) {
    if (page->GetCurPageLockAmount() > 0) {
      const std::optional<glm::vec2> unlock = SteadyPoint(kUnlockButton);
      if (unlock) Tap(*unlock);
      return unlock.has_value();
    }
    // Every skin of this sub-page is the player's: on to the next, while there is one.
    if (page->GetCurrentPageIndex() + 1 < page->maxPerIndex && visit.swipes < page->maxPerIndex) {
      const std::optional<glm::vec2> strip = SteadyPoint(kStorePage);
      if (!strip) return false;
      ++visit.swipes;
      SwipeLeft(*strip, 300.0f);
      return true;
    }
  }
  const std::optional<glm::vec2> close = SteadyPoint(kStoreCloseButton);
  if (!close) return false;
  if (!visit.reported) {
    visit.reported = true;
    mOut << "autoplay: store on day " << visit.day << ": ";
    if (visit.bought) {
      mOut << "bought a random unlock for " << visit.moneyAtEntry - GameData::PlayerMoney() << " coins (skin "
           << GameData::CurSelectSkinIndex() << ")";
    } else if (GameData::PlayerMoney() < price) {
      mOut << "an unlock costs " << price << ", not bought";
    } else {
      mOut << "every skin is unlocked, not bought";
    }
    mOut << ", coins " << GameData::PlayerMoney() << "\n";
    mOut.flush();
  }
  Tap(*close);
  return true;
}

std::optional<glm::vec2> AutoPlayer::SteadyPoint(const char* rPath) {
  std::string reason;
  const std::optional<glm::vec2> point = UiWidgetLocator(GetWorld()).Locate(rPath, reason);
  if (!point) {
    mAimPath.clear();
    return std::nullopt;
  }
  const bool steady = mAimPath == rPath && glm::distance(*point, mAimPoint) < 0.5f;
  mAimPath = rPath;
  mAimPoint = *point;
  return steady ? point : std::nullopt;
}

void AutoPlayer::SwipeLeft(glm::vec2 rTopLeft, float rDistance) {
  const glm::vec2 from = rTopLeft + glm::vec2(0.5f * rDistance, 0.0f);
  mGesture.push_back({eng::EPointerEvent::Down, from});
  for (int step = 1; step <= 4; ++step) {
    mGesture.push_back({eng::EPointerEvent::Move, from - glm::vec2(rDistance * static_cast<float>(step) / 4.0f, 0.0f)});
  }
  mGesture.push_back({eng::EPointerEvent::Up, from - glm::vec2(rDistance, 0.0f)});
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
  const std::vector<ClothRoll*> rolls = LevelRolls(GetWorld());
  const std::optional<int> amount = rController.ClothAmount();
  if (!amount) {
    rWhy = "level " + GetWorld().ActiveSceneName() + " has no level table row for the finish test";
    return nullptr;
  }
  if (static_cast<int>(rolls.size()) < *amount) {
    rWhy = "level " + GetWorld().ActiveSceneName() + " asks for " + std::to_string(*amount) + " spread rolls and has " +
           std::to_string(rolls.size()) + ": taps cannot finish it";
    return nullptr;
  }
  std::vector<int> open;
  for (const eng::Ref<ClothRoll>& roll : rController.AlreadySpreadClothes()) {
    const auto at = std::find(rolls.begin(), rolls.end(), roll.Get());
    if (at != rolls.end()) open.push_back(static_cast<int>(at - rolls.begin()));
  }
  const RollLists lists = [&rolls](int rA, int rB) { return Lists(rolls[static_cast<size_t>(rA)], rolls[static_cast<size_t>(rB)]); };
  std::string why;
  const std::optional<PlannedPress> next = NextPress(static_cast<int>(rolls.size()), lists, open, *amount, why);
  // Every roll comes off and goes on at most once more than the plan needs: far past that, taps are
  // not getting the level anywhere.
  if (next && mLevel && mLevel->rollPresses > 4 * static_cast<int>(rolls.size()) + 8) {
    why = "after " + std::to_string(mLevel->rollPresses) + " taps on rolls the level is still not finished";
  } else if (next) {
    if (mLevel) ++mLevel->rollPresses;
    return rolls[static_cast<size_t>(next->roll)];
  }
  rWhy = "level " + GetWorld().ActiveSceneName() + ": " + why;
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
