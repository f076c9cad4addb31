/*
 * Carries out orders given to a customer by setting animator flags, starting tweens and spawning a
 * thought bubble. Animator changes go through FetchAnimator, which looks the component up on
 * demand, so they do not depend on OnFirstActive. ShowTargetStyle does: mCurIndex is 0 until then,
 * and the bubble would be given row 0. Flags and the layer weight stay as set until another call
 * changes them.
 */
#include "game_flow/client.h"

#include <string>

#include "engine/anim/animator.h"
#include "engine/assets/resources_store.h"
#include "engine/log.h"
#include "engine/scene3d/sprite_renderer.h"
#include "engine/scene_object.h"
#include "engine/tween/tween_system.h"
#include "game_flow/game_data.h"
#include "game_flow/game_resources.h"
#include "game_flow/idea.h"
#include "game_flow/level_info.h"

void Client::OnFirstActive() {
  FetchAnimator();
  // The remainder wraps the counter round the level table: with a MaxGameLevel of 10, counter 23
  // would give row 3. CurGameLevel clamps a negative save to 0, so the row is never negative.
  mCurIndex = GameData::CurGameLevel() % GameData::MaxGameLevel;
  std::string unset;
  const auto note = [&unset](bool rSet, const char* rField) {
    if (!rSet) unset += (unset.empty() ? "" : ", ") + std::string(rField);
  };
  note(mAnimator.Get() != nullptr, "an Animator on its object");
  note(ideaPos.Get() != nullptr, "ideaPos");
  note(idea != nullptr, "idea");
  note(box.Get() != nullptr, "box");
  note(modelSprite.Get() != nullptr, "modelSprite");
  if (!unset.empty()) eng::Log::Error("Client: the client template lacks " + unset + "; those parts are left out", &Owner());
  if (eng::SpriteRenderer* sprite = modelSprite.Get()) sprite->SetSprite(AllLevelsInfo::TargetSpriteOf(mCurIndex));
}

eng::Animator* Client::FetchAnimator() {
  if (mAnimator.Get() == nullptr) mAnimator = Owner().GetComponent<eng::Animator>();
  return mAnimator.Get();
}

void Client::SetBool(const char* rName, bool rValue) {
  if (eng::Animator* animator = FetchAnimator()) animator->SetBool(rName, rValue);
}

void Client::ShowTargetStyle() {
  eng::SceneObject* at = ideaPos.Get();
  if (at == nullptr || idea == nullptr) return;
  eng::ResourcesStore* store = GameResources::Store("Client::ShowTargetStyle");
  if (store == nullptr) return;
  // A root of the scene, not a child: the bubble stays where it appeared whatever the client does.
  eng::SceneObject* bubble = store->Instantiate(idea, at->GetTransform().Position(), at->GetTransform().Rotation());
  if (bubble == nullptr) return;
  // The old bubble goes only once the new one exists, so a failed Instantiate leaves it up. This
  // must come before mBubble is overwritten, or the old bubble could no longer be dismissed.
  DismissTargetStyle();
  mBubble = bubble;
  if (Idea* thought = bubble->GetComponent<Idea>()) {
    thought->Init(mCurIndex);
  } else {
    eng::Log::Error("Client: the bubble template '" + idea->Path() + "' has no Idea component at its root", bubble);
  }
}

void Client::DismissTargetStyle() {
  if (eng::SceneObject* bubble = mBubble.Get()) GetWorld().Destroy(*bubble);
  mBubble.Reset();
}

// The walk takes the same time whatever the distance: a target 3 units away is approached at 3
// units a second. "Walk" stays on after arrival until Idle clears it.
void Client::WalkToTarget(eng::SceneObject& rTarget, std::function<void()> rOnArrived) {
  SetBool("Walk", true);
  eng::TweenBuilder walk = eng::TweenMove(Owner(), rTarget.GetTransform().Position(), kWalkSeconds);
  walk.SetEase(eng::EEase::Linear);
  // Calling an empty std::function throws, so none is handed to the tween.
  if (rOnArrived) walk.OnComplete(std::move(rOnArrived));
}

void Client::Idle() {
  SetBool("Clap", false);
  SetBool("Walk", false);
  SetBool("Hold", false);
}

void Client::Clap() { SetBool("Clap", true); }

eng::Sequence Client::Hold() { return HoldSteps(eng::Ref<Client>(this)); }

// Run on the home manager, so the client may be gone when it resumes: it holds a handle, not `this`.
eng::Sequence Client::HoldSteps(eng::Ref<Client> rClient) {
  if (Client* client = rClient.Get()) {
    client->SetBool("Hold", true);
    client->SetBool("Clap", false);
  }
  co_await eng::Wait(kHoldBoxDelaySeconds);
  // A pointer fetched before the wait could dangle by now, so the handle is asked again.
  Client* client = rClient.Get();
  if (client == nullptr) co_return;
  if (eng::SceneObject* parcel = client->box.Get()) {
    parcel->SetActive(true);
    eng::TweenScale(*parcel, glm::vec3(1.0f), kBoxGrowSeconds);
  }
}

void Client::OpenLowerMask() {
  if (eng::Animator* animator = FetchAnimator()) animator->SetLayerWeight(kLowerMaskLayer, 1.0f);
}
