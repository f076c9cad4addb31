/*
 * Resolves the weak stage handle afresh on each request and falls back to the game manager when
 * Current() gives null.
 */
#include "game_flow/home_stage.h"

#include "engine/log.h"
#include "game_flow/game_manager.h"

void HomeStage::RegisterComponent(eng::Component& rStage) { sStage = &rStage; }

void HomeStage::Unregister(const eng::Component& rStage) {
  // Compared by identity: a newer stage may already have registered, and a late unregister must
  // not drop it.
  if (sStage.Get() == &rStage) sStage.Reset();
}

IHomeStage* HomeStage::Current() {
  eng::Component* stage = sStage.Get();
  // A stage whose object is being destroyed (a scene load at the end of this frame) starts nothing.
  if (stage == nullptr || stage->IsDead() || stage->Owner().IsDestroying()) return nullptr;
  // Component and IHomeStage are unrelated bases, so this needs a run-time cross-cast.
  return dynamic_cast<IHomeStage*>(stage);
}

bool HomeStage::CallNextClient() {
  if (IHomeStage* stage = Current()) {
    stage->CallNextClient();
    return true;
  }
  GameManager* manager = GameManager::Instance();
  if (manager == nullptr) {
    eng::Log::Error("HomeStage: no home stage and no game manager; the next client cannot come");
    return false;
  }
  eng::Log::Info("HomeStage: no home stage in this scene; back to the begin panel");
  manager->GameBegin();
  return true;
}
