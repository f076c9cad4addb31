/*
 * Builds the services a run needs, then hands raw pointers to them to the World and to static
 * holders such as GameData and GameResources. The returned object stays the owner, so dropping it
 * ends the run. The destructor first clears panels and listeners, then takes the pointers back,
 * and only after that do the members go.
 */
#include "game_flow/game_services.h"

#include <system_error>

#include "engine/assets/asset_scene_source.h"
#include "engine/assets/resources_store.h"
#include "engine/log.h"
#include "engine/prefs/prefs_store.h"
#include "engine/world.h"
#include "game_flow/event_center.h"
#include "game_flow/game_data.h"
#include "game_flow/game_manager.h"
#include "game_flow/game_resources.h"
#include "game_flow/sound_setting.h"
#include "game_flow/ui_manager.h"
#include "game_flow/watched_scene_source.h"
#include "sdk/analytics.h"
#include "ui_framework/ov_resources_templates.h"

std::unique_ptr<GameServices> GameServices::Create(eng::World& rWorld, const std::filesystem::path& rAssets,
                                                   eng::PrefsStore& rPrefs, const std::filesystem::path& rDataFolder) {
  // With the error code the check does not throw; a path that cannot be examined counts as
  // missing.
  std::error_code error;
  if (!std::filesystem::is_directory(rAssets, error)) {
    eng::Log::Error("the asset folder " + rAssets.string() + " does not exist");
    return nullptr;
  }
  std::unique_ptr<GameServices> services(new GameServices(rWorld));
  services->mResources = std::make_unique<eng::ResourcesStore>(rWorld, rAssets);
  services->mScenes = std::make_unique<eng::AssetSceneSource>(*services->mResources);
  // Returning here destroys a partly built object, so the destructor must cope with members that
  // are still null.
  if (!services->mScenes->LoadProject()) return nullptr;
  services->mTemplates = std::make_unique<OV_ResourcesTemplates>(*services->mResources);
  // The manager is looked up at each failure, not captured: a scene creates it later, and a
  // restart replaces it.
  services->mWatchedScenes = std::make_unique<WatchedSceneSource>(*services->mScenes, [](const std::string& rScene) {
    if (GameManager* manager = GameManager::Instance()) manager->OnSceneFailedToLoad(rScene);
  });
  rWorld.SetSceneSource(services->mWatchedScenes.get());
  rWorld.SetPrefs(&rPrefs);
  OV_SetTemplateStore(services->mTemplates.get());
  GameData::Bind(&rPrefs);
  GameResources::Bind(services->mResources.get());
  ConnectSound(rWorld, *services->mResources);
  sdk::Analytics::Instance().SetDataFolder(rDataFolder);
  return services;
}

GameServices::GameServices(eng::World& rWorld) : mWorld(rWorld) {}

GameServices::~GameServices() {
  // The panels' template holds point into the resources store, and the game manager's listeners
  // into a World that is about to go: the run is over for both.
  UIManager::Reset();
  EventCenter::ClearAllListener();
  // Cleared only if still ours, so a store installed by someone else stays.
  if (OV_GetTemplateStore() == mTemplates.get()) OV_SetTemplateStore(nullptr);
  if (eng::World::Current() == &mWorld && mWorld.GetSceneSource() == mWatchedScenes.get()) {
    mWorld.SetSceneSource(nullptr);
  }
  DisconnectSound(mWorld);
  GameData::Bind(nullptr);
  // IsBound is asked first because Store logs an error when nothing is bound.
  if (GameResources::IsBound() && GameResources::Store("GameServices") == mResources.get()) GameResources::Bind(nullptr);
}

bool GameServices::Boot() { return mWorld.LoadScene(0); }
