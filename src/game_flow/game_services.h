// GameServices: everything the game needs around a World, built in one place for the program and for
// tests: the resources store over the asset folder, the scene build list from Project.json, the view
// framework's template store, the player data bound to a preferences store and analytics writing into
// the data folder, the World's sounds loading from the store under the player's Sound setting
// (sound_setting.h); the component types must be registered first (the program's start-up does it). A
// scene that fails to build is reported to the game manager (a broken level returns the player to the
// shop). Create() answers nullptr after one error line when the asset folder or its Project.json is
// unusable. Destroy the services before the World and the preferences store; the destructor unbinds
// the player data and the template store.
#pragma once

#include <filesystem>
#include <memory>

namespace eng {
class PrefsStore;
class ResourcesStore;
class AssetSceneSource;
class World;
}  // namespace eng
class OV_ResourcesTemplates;
class WatchedSceneSource;

class GameServices {
 public:
  static std::unique_ptr<GameServices> Create(eng::World& rWorld, const std::filesystem::path& rAssets,
                                              eng::PrefsStore& rPrefs, const std::filesystem::path& rDataFolder);
  ~GameServices();
  GameServices(const GameServices&) = delete;
  GameServices& operator=(const GameServices&) = delete;

  eng::ResourcesStore& Resources() { return *mResources; }
  eng::World& GetWorld() { return mWorld; }
  // Requests the start-up scene (build index 0); it loads at the end of the next frame.
  bool Boot();

 private:
  explicit GameServices(eng::World& rWorld);

  eng::World& mWorld;
  std::unique_ptr<eng::ResourcesStore> mResources;
  std::unique_ptr<eng::AssetSceneSource> mScenes;
  std::unique_ptr<WatchedSceneSource> mWatchedScenes;  // the World's source: mScenes, reporting failures
  std::unique_ptr<OV_ResourcesTemplates> mTemplates;
};
