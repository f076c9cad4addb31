/*
 * Runs a roll from its first check through spreading and rolling back. Activation gathers the
 * parts, copies the flat sheet and either stores a problem, which makes Spread and Shrink do
 * nothing, or shows the sheet rolled up. Both movements are timed sequences that change the spiral
 * count, redraw through UpdateRoll and report to the PlayerController at the end. The flat copy is
 * never altered after activation, so each shape is computed from it and no error builds up.
 */
#include "cloth_gameplay/cloth_roll.h"

#include "engine/audio/audio.h"

#include <algorithm>

#include "cloth_gameplay/cloth_mesh_create.h"
#include "cloth_gameplay/player_controller.h"
#include "engine/cloth/cloth_components.h"
#include "engine/log.h"
#include "engine/physics/physics.h"
#include "engine/scene3d/mesh_holder.h"
#include "engine/scene_object.h"

bool ClothRoll::ListsAbove(const ClothRoll* rOther) const {
  return std::any_of(HigherClothes.begin(), HigherClothes.end(),
                     [rOther](const eng::Ref<ClothRoll>& rRoll) { return rRoll.Get() == rOther; });
}

eng::ClothBody* ClothRoll::SimBody() const { return mSimCloth.Get(); }
eng::ClothRenderer* ClothRoll::SimRenderer() const { return mSimClothRenderer.Get(); }
eng::ClothCollider* ClothRoll::SimCollider() const { return mSimCollider.Get(); }
eng::MeshCollider* ClothRoll::PickCollider() const { return mMC.Get(); }

// Returns the first problem found, parts before sheet, because the later messages and the caller's
// SetRestShape step rely on the earlier checks having passed.
std::string ClothRoll::FindProblem() const {
  const eng::SceneObject& owner = Owner();
  if (mMF.IsNone()) return "there is no MeshHolder on the roll's object to hold its sheet";
  if (mMC.IsNone()) return "there is no MeshCollider on the roll's object for presses to meet";
  if (mSimCloth.IsNone()) return "there is no ClothBody (the simulated sheet) on the roll's object";
  if (mSimClothRenderer.IsNone()) return "there is no ClothRenderer on the roll's object";
  if (mSimCollider.IsNone()) return "there is no ClothCollider on the roll's object";
  const int clothLayer = eng::LayerMask::NameToLayer("Cloth");
  if (owner.Layer() != clothLayer) {
    return "the roll's object is on layer " + std::to_string(owner.Layer()) + ", not \"Cloth\" (" +
           std::to_string(clothLayer) + "): no press can reach it";
  }
  const size_t columns = static_cast<size_t>(width) + 1;
  const size_t vertices = mOriVertices.size();
  // Width 20 needs a multiple of 21 vertices: 651 make 31 whole rows, while 650 would leave the
  // last row short and is refused.
  if (vertices == 0 || vertices % columns != 0) {
    return "the sheet has " + std::to_string(vertices) + " vertices, not whole rows of width + 1 = " +
           std::to_string(columns);
  }
  const size_t rows = vertices / columns;
  // More rows than length + 1 are accepted, so later code takes the row count from the sheet and
  // not from length.
  if (rows < static_cast<size_t>(length) + 1) {
    return "the sheet has " + std::to_string(rows) + " rows, fewer than length + 1 = " + std::to_string(length + 1);
  }
  for (size_t i = 0; i < HigherClothes.size(); ++i) {
    const ClothRoll* higher = HigherClothes[i].Get();
    if (higher == nullptr) return "HigherClothes[" + std::to_string(i) + "] names no roll";
    if (higher == this) return "HigherClothes[" + std::to_string(i) + "] names the roll itself";
  }
  return {};
}

void ClothRoll::OnFirstActive() {
  eng::SceneObject& owner = Owner();
  mSimCloth = owner.GetComponent<eng::ClothBody>();
  mSimClothRenderer = owner.GetComponent<eng::ClothRenderer>();
  mSimCollider = owner.GetComponent<eng::ClothCollider>();
  mMF = owner.GetComponent<eng::MeshHolder>();
  mMC = owner.GetComponent<eng::MeshCollider>();
  // UpdateRoll returns early until this is set, so it has to come before the first drawing below.
  mStarted = true;
  // The sheet must exist before its positions are copied, whichever component on the object is
  // activated first.
  if (ClothMeshCreate* maker = owner.GetComponent<ClothMeshCreate>()) maker->EnsureBuilt();
  if (eng::MeshHolder* holder = mMF.Get()) {
    const auto positions = holder->GetMesh().Positions();
    mOriVertices.assign(positions.begin(), positions.end());
  }
  mProblem = FindProblem();
  if (mProblem.empty()) {
    const int columns = width + 1;
    const int rows = static_cast<int>(mOriVertices.size()) / columns;
    // The simulation can refuse the sheet too; its answer becomes the roll's problem, and an empty
    // one means success.
    mProblem = mSimCloth->SetRestShape(rows, columns, mOriVertices);
  }
  if (!mProblem.empty()) {
    eng::Log::Error("ClothRoll '" + owner.Path() + "': " + mProblem, &owner);
    return;
  }
  mCurVertices = mOriVertices;
  mSpiral.SetSheet(mOriVertices, width + 1);
  // With length 30 and 31 rows the count is 29: rows 0 and 1 stay flat and the other 29 are
  // curled. A length of 0 or 1 gives a count of -1 or 0, which the spiral treats as flat.
  mSpiralCount = length - 1;
  UpdateRoll();
  RefreshPickShape();
}

void ClothRoll::UpdateRoll() {
  eng::MeshHolder* holder = mMF.Get();
  if (!mStarted || holder == nullptr || mCurVertices.size() != mOriVertices.size() || mOriVertices.empty()) return;
  // The working copy is kept between calls: the spiral is still rebuilt from the flat sheet each time.
  mSpiral.Build(mSpiralCount, mSpiralAngle, mSpiralCoefficient, mCurVertices);
  eng::Mesh& mesh = holder->GetMesh();
  mesh.SetPositions(mCurVertices);
  // The flat sheet's normals all face up; a spiral lit with them would read as a flat blot.
  mesh.RecalculateNormals();
}

void ClothRoll::RefreshPickShape() {
  eng::MeshHolder* holder = mMF.Get();
  eng::MeshCollider* collider = mMC.Get();
  if (holder != nullptr && collider != nullptr) collider->SetMesh(holder->GetMesh());
}

// Only usability is checked here; whether the roll may move now is the caller's decision. isOpen
// changes at once, while IsMoving stays true until the sequence ends.
void ClothRoll::Spread() {
  if (!IsUsable()) return;
  isOpen = true;
  mMoving = true;
  eng::Audio::Of(GetWorld()).PlaySound("Unroll");
  StartSequence(SlowSpread());
}

void ClothRoll::Shrink() {
  if (!IsUsable()) return;
  isOpen = false;
  mMoving = true;
  // Switched off before the first step, so the sheet stops being an obstacle while it curls up.
  mSimCollider->SetEnabled(false);
  eng::Audio::Of(GetWorld()).PlaySound("RollBack");
  StartSequence(SlowShrink());
}

eng::Sequence ClothRoll::SlowSpread() {
  // Restarts from the activation count, since a roll-back ends one higher. For length 30 it is
  // lowered before each drawing, so the 29 steps show 28 down to 0.
  mSpiralCount = length - 1;
  for (int step = 0; step < length - 1; ++step) {
    --mSpiralCount;
    UpdateRoll();
    co_await eng::Wait(kStepSeconds);
  }
  co_await eng::Wait(kBeforeSettleSeconds);
  // The parts are refs: the roll's own object holds them, and a part removed since is simply skipped.
  if (eng::ClothBody* body = mSimCloth.Get()) {
    body->ClearState();
    body->SetEnabled(true);
  }
  if (eng::ClothRenderer* renderer = mSimClothRenderer.Get()) renderer->SetEnabled(true);
  eng::Audio::Of(GetWorld()).PlaySound("Settle");
  co_await eng::Wait(kSettleSeconds);
  // Only the simulation stops here. The cloth renderer stays on for as long as the roll is open,
  // until the end of SlowShrink.
  if (eng::ClothBody* body = mSimCloth.Get()) body->SetEnabled(false);
  RefreshPickShape();
  if (eng::ClothCollider* collider = mSimCollider.Get()) collider->SetEnabled(true);
  // Cleared before the controller is told, so that its handler already finds the roll at rest.
  mMoving = false;
  if (PlayerController* controller = PlayerController::Instance()) controller->OnRollSpreadEnded(*this);
}

eng::Sequence ClothRoll::SlowShrink() {
  mSpiralCount = 0;
  // For length 30 the steps show 1 to 30. On a sheet of 31 rows the last count leaves only row 0
  // in place.
  for (int step = 0; step < length; ++step) {
    ++mSpiralCount;
    UpdateRoll();
    co_await eng::Wait(kStepSeconds);
  }
  co_await eng::Wait(kAfterShrinkSeconds);
  if (eng::ClothBody* body = mSimCloth.Get()) body->SetEnabled(false);
  if (eng::ClothRenderer* renderer = mSimClothRenderer.Get()) renderer->SetEnabled(false);
  // The mesh now holds the last rolled shape, so presses meet the roll and not the open sheet.
  RefreshPickShape();
  mMoving = false;
  if (PlayerController* controller = PlayerController::Instance()) controller->OnRollShrinkEnded(*this);
}
