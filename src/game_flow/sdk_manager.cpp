#include "game_flow/sdk_manager.h"

#include "engine/log.h"
#include "engine/world.h"
#include "sdk/analytics.h"
#include "sdk/social.h"

namespace {

void OnSocialInitFinished() {
  sdk::Social& social = sdk::Social::Instance();
  if (social.IsInitialized()) {
    social.ActivateApp();
  } else {
    eng::Log::Info("SDKManager: the social SDK failed to initialise; the game runs on without it");
  }
}

// Hidden stops every game-time wait, tween and physics step until the app is shown again.
void OnShownChanged(bool rShown) {
  if (eng::World* world = eng::World::Current()) world->GetTime().timeScale = rShown ? 1.0f : 0.0f;
}

}  // namespace

void SDKManager::OnFirstActive() {
  sdk::Social& social = sdk::Social::Instance();
  if (social.IsInitialized()) {
    social.ActivateApp();
  } else {
    social.Init(&OnSocialInitFinished, &OnShownChanged);
  }
  sdk::Analytics::Instance().Initialize();
}
