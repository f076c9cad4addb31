// WatchedSceneSource: the game's scene source, the asset scenes of Project.json, that also tells the
// game when a scene it was asked for could not be built (a broken document). The World then keeps the
// scene it has; the game decides what the player sees instead (GameManager returns to the shop).
// It reads through the source it wraps, which must outlive it; the handler runs at the end of the
// frame that asked for the load, inside the World's scene load, so it should only take note.
#pragma once

#include <functional>
#include <string>

#include "engine/world.h"

class WatchedSceneSource final : public eng::SceneSource {
 public:
  using FailureHandler = std::function<void(const std::string& rScene)>;

  WatchedSceneSource(eng::SceneSource& rScenes, FailureHandler rOnFailure)
      : mScenes(rScenes), mOnFailure(std::move(rOnFailure)) {}

  int SceneCount() const override { return mScenes.SceneCount(); }
  std::string SceneName(int rBuildIndex) const override { return mScenes.SceneName(rBuildIndex); }
  std::optional<std::vector<std::unique_ptr<eng::SceneObject>>> BuildScene(eng::World& rWorld,
                                                                          std::string_view rName) override {
    auto built = mScenes.BuildScene(rWorld, rName);
    if (!built && mOnFailure) mOnFailure(std::string(rName));
    return built;
  }

 private:
  eng::SceneSource& mScenes;
  FailureHandler mOnFailure;
};
