// Scenes from asset documents: the build list is `Project.json` in the asset folder,
//   {"scenes": ["Boot", "HomeScene", "1", ...], "font": {"family": "Comfortaa", "style": "Bold"}}
// (the font is the window's, project_font.h; it is checked here with the rest)
// in build order (index 0 is the start-up scene), and scene "HomeScene" is the document
// `Scenes/HomeScene.json`, {"roots": [objects]} (see resources_store.h for the object shape).
// Give it to World::SetSceneSource; it reads through the store, which must outlive it.
// LoadProject checks the whole list (names, duplicates, every scene file present) and keeps the old
// list when anything is wrong.
#pragma once

#include <string>
#include <vector>

#include "engine/world.h"

namespace eng {

class ResourcesStore;

class AssetSceneSource final : public SceneSource {
 public:
  explicit AssetSceneSource(ResourcesStore& rStore) : mStore(rStore) {}

  // Reads Project.json; false after logging the one error.
  bool LoadProject();
  // The build list without a project file (tests, tools); no checks.
  void SetScenes(std::vector<std::string> rNames) { mScenes = std::move(rNames); }

  int SceneCount() const override { return static_cast<int>(mScenes.size()); }
  std::string SceneName(int rBuildIndex) const override;
  std::optional<std::vector<std::unique_ptr<SceneObject>>> BuildScene(World& rWorld, std::string_view rName) override;

 private:
  ResourcesStore& mStore;
  std::vector<std::string> mScenes;
};

}  // namespace eng
