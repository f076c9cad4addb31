/*
 * Turns presses into roll and camera moves, and decides when the level is finished. OnFrame checks
 * the level once, then routes a press by mCurState; DetectCloth starts a roll and records it in
 * mMovingRoll, and the roll reports back through OnRollSpreadEnded or OnRollShrinkEnded, which
 * free that slot. A spread's end may lead to StartFinish, otherwise BackToPlay reopens input.
 * mRefused and mFinishStarted are never cleared here, and both keep BackToPlay from returning to
 * Normal.
 */
#include "cloth_gameplay/player_controller.h"

#include "engine/audio/audio.h"

#include <algorithm>

#include "cloth_gameplay/camera_manager.h"
#include "cloth_gameplay/cloth_layering.h"
#include "cloth_gameplay/cloth_roll.h"
#include "cloth_gameplay/level_check.h"
#include "engine/cloth/cloth_components.h"
#include "engine/log.h"
#include "engine/particles/particle_system.h"
#include "engine/trace.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/ui_pointer.h"
#include "engine/world.h"
#include "game_flow/game_data.h"
#include "game_flow/game_manager.h"
#include "game_flow/level_info.h"

namespace {

// Lets the layering rules ask one roll whether it lists another, passed to them as a plain
// function.
bool Lists(const ClothRoll* rRoll, const ClothRoll* rOther) { return rRoll->ListsAbove(rOther); }

}  // namespace

const char* PlayStateName(EPlayState rState) {
  switch (rState) {
    case EPlayState::None: return "None";
    case EPlayState::Normal: return "Normal";
    case EPlayState::ClothSpread: return "ClothSpread";
    case EPlayState::ClothShrink: return "ClothShrink";
    case EPlayState::Focus: return "Focus";
  }
  return "None";
}

void PlayerController::SetCurState(EPlayState rState) {
  if (rState == mCurState) return;
  mCurState = rState;
  eng::Trace::Emit("play_state", [&] { return nlohmann::json{{"state", PlayStateName(rState)}}; });
}

ClothRoll* PlayerController::MovingRoll() const { return mMovingRoll.Get(); }

// Dead handles are skipped, so an index into the result need not match one into
// mAlreadySpreadClothes.
std::vector<const ClothRoll*> PlayerController::OpenRolls() const {
  std::vector<const ClothRoll*> rolls;
  rolls.reserve(mAlreadySpreadClothes.size());
  for (const eng::Ref<ClothRoll>& roll : mAlreadySpreadClothes) {
    if (const ClothRoll* live = roll.Get()) rolls.push_back(live);
  }
  return rolls;
}

void PlayerController::CheckLevel() {
  mChecked = true;
  const LevelCheck check = CheckLevelData(*this);
  // Broken rolls alone also fail the check; the loop below then writes no line, since those rolls
  // have reported themselves.
  if (check.Passed()) return;
  const std::string level = "level '" + GetWorld().ActiveSceneName() + "': ";
  for (const std::string& fault : check.faults) eng::Log::Error(level + fault, &Owner());
  // Set so that a roll ending later cannot bring the state back to Normal through BackToPlay.
  mRefused = true;
  SetCurState(EPlayState::None);
  // The game manager treats it as a level that could not be loaded: back to the shop.
  if (GameManager* manager = GameManager::Instance()) manager->OnSceneFailedToLoad(GetWorld().ActiveSceneName());
}

void PlayerController::OnFrame() {
  if (!mChecked) CheckLevel();
  eng::World& world = GetWorld();
  const eng::Input& input = world.GetInput();
  if (input.TouchCount() > 0 && eng::IsFirstTouchOverUi(world)) return;
  if (!input.PointerDownThisFrame()) return;
  if (mCurState == EPlayState::Focus) {
    if (CameraManager* camera = CameraManager::Instance()) camera->CancelFocus();
    SetCurState(EPlayState::Normal);
    return;
  }
  // None, ClothSpread and ClothShrink all drop the press here, including one on the frame that
  // refused the level.
  if (mCurState != EPlayState::Normal) return;
  // Cloth goes before paper: if both are hit, Focus is the state that remains. The other way
  // round, ClothSpread or ClothShrink would overwrite it while the camera is at the paper.
  DetectCloth();
  DetectPaper();
}

std::optional<eng::RaycastHit> PlayerController::Pick(const char* rLayer) const {
  eng::World& world = GetWorld();
  const eng::Camera* camera = eng::Camera::Main(world);
  const int layer = eng::LayerMask::NameToLayer(rLayer);
  // An unknown layer name gives a negative index, which must not reach the shift below. The mask
  // holds that single bit, so colliders on other layers do not block the ray.
  if (camera == nullptr || layer < 0) return std::nullopt;
  const eng::Ray ray = camera->ScreenPointToRay(world.GetInput().PointerPosition());
  return eng::Physics::Raycast(world, ray, kPickDistance, 1u << static_cast<unsigned>(layer));
}

void PlayerController::DetectCloth() {
  const std::optional<eng::RaycastHit> hit = Pick("Cloth");
  if (!hit) return;
  ClothRoll* roll = hit->object->GetComponent<ClothRoll>();
  // The level check refused a level with such a collider or roll; a press still never acts on one.
  if (roll == nullptr || !roll->IsUsable()) return;
  // Only one roll moves at a time (a press in Focus may have come back to Normal while one moves).
  if (!mMovingRoll.IsNone()) return;
  if (!roll->isOpen) {
    SetCurState(EPlayState::ClothSpread);
    mMovingRoll = roll;
    roll->Spread();
    const bool listed = std::any_of(mAlreadySpreadClothes.begin(), mAlreadySpreadClothes.end(),
                                    [roll](const eng::Ref<ClothRoll>& rListed) { return rListed.Get() == roll; });
    // A roll is listed once, because CheckFinish counts entries and a duplicate would count as
    // another open roll.
    if (!listed) mAlreadySpreadClothes.emplace_back(roll);
    return;
  }
  const std::vector<const ClothRoll*> open = OpenRolls();
  if (open.empty()) return;
  // open.size() stands for "not found"; an open roll missing from the list is then left alone.
  size_t position = open.size();
  for (size_t i = 0; i < open.size(); ++i) {
    if (open[i] == roll) position = i;  // the last match counts
  }
  if (position == open.size()) return;
  if (!MayRollBack(std::span<const ClothRoll* const>(open), position, &Lists)) return;
  SetCurState(EPlayState::ClothShrink);
  // The list drops dead entries here too, so it stays equal to `open` minus the roll.
  mAlreadySpreadClothes.clear();
  // The roll leaves the list as its roll-back starts, not when it ends. The others keep their
  // opening order, which the layering rules read: A, B, C without B becomes A, C.
  for (size_t i = 0; i < open.size(); ++i) {
    if (i != position) mAlreadySpreadClothes.emplace_back(open[i]);
  }
  mMovingRoll = roll;
  roll->Shrink();
}

void PlayerController::DetectPaper() {
  if (!Pick("Paper")) return;
  if (CameraManager* camera = CameraManager::Instance()) camera->Focus();
  SetCurState(EPlayState::Focus);
}

std::optional<int> PlayerController::ClothAmount() const {
  const LevelManager* levels = LevelManager::Instance();
  if (levels == nullptr) return std::nullopt;
  const std::vector<LevelInfo>& rows = levels->AllLevelInfos();
  const int index = GameData::CurIndex();
  // The index counts from 0: with 30 rows, 0 to 29 are valid and 30 gives none.
  if (index < 0 || index >= static_cast<int>(rows.size())) return std::nullopt;
  return rows[static_cast<size_t>(index)].clothAmount;
}

// Without a known amount the level does not finish by itself. More open rolls than needed still
// pass, but enough rolls in the wrong order do not, and play goes on.
bool PlayerController::CheckFinish() const {
  const std::optional<int> amount = ClothAmount();
  if (!amount) return false;
  const std::vector<const ClothRoll*> open = OpenRolls();
  return static_cast<int>(open.size()) >= *amount && InLayeringOrder(std::span<const ClothRoll* const>(open), &Lists);
}

void PlayerController::BackToPlay() {
  if (mFinishStarted || mRefused) return;
  if (mCurState != EPlayState::Focus) SetCurState(EPlayState::Normal);
}

void PlayerController::OnRollSpreadEnded(ClothRoll& rRoll) {
  // Freed before the early return and in Focus too, since DetectCloth refuses to start a roll
  // while this is set.
  if (mMovingRoll.Get() == &rRoll) mMovingRoll.Reset();
  if (mFinishStarted || mRefused) return;
  if (CheckFinish()) {
    StartFinish();
    return;
  }
  BackToPlay();
}

void PlayerController::OnRollShrinkEnded(ClothRoll& rRoll) {
  if (mMovingRoll.Get() == &rRoll) mMovingRoll.Reset();
  BackToPlay();
}

void PlayerController::FinishDIY() {
  if (mRefused) return;
  StartFinish();
}

void PlayerController::StartFinish() {
  if (mFinishStarted) return;
  // Set before anything else, so a later call, from another spread or from FinishDIY, returns
  // above and no second sequence starts.
  mFinishStarted = true;
  // The finish is watched from the working position, not from the paper close-up.
  if (mCurState == EPlayState::Focus) {
    if (CameraManager* camera = CameraManager::Instance()) camera->CancelFocus();
  }
  StartSequence(FinishStep());
}

eng::Sequence PlayerController::FinishStep() {
  SetCurState(EPlayState::None);
  if (eng::ClothSolver* solver = simSolver.Get()) solver->SetEnabled(false);
  co_await eng::Wait(0.5f);
  if (eng::SceneObject* lid = cover.Get()) eng::TweenMoveY(*lid, kCoverHeight, 0.5f).SetEase(eng::EEase::Linear);
  if (eng::SceneObject* figure = body.Get()) eng::TweenMoveY(*figure, kBodyHeight, 0.5f);
  co_await eng::Wait(1.0f);
  if (eng::ParticleSystem* particles = effect.Get()) particles->Play();
  eng::Audio::Of(GetWorld()).PlaySound("Finish");
  co_await eng::Wait(0.5f);
  if (GameManager* manager = GameManager::Instance()) manager->GameComplete();
}
