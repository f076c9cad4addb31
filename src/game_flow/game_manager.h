// GameManager: the spine of a run. It starts the game, keeps the game status and moves the player
// between the shop scene and the level scenes: GameStart (the begin panel's start button) runs the
// transition mask, loads the level scene and reopens the gaming panel; GameComplete (the play
// controller, once its finish sequence played) adds the level's share to the prize gauge and returns
// to the shop 2 s later behind the mask.
// Analytics receives "Level_<counter + 1>" start and complete events.
//
// Start level: a configured startSceneIndex >= 0 overwrites the saved level counter at every start
// (how a tester jumps to a level); the shipped start-up scene sets -1, which keeps the player's saved
// progress. `--start-level N` (SetStartLevelOverride) replaces the configured value at the first
// start only: a restart later in the run keeps the progress made since. A value above the highest
// level counter (GameData::kMaxLevelCounter) is refused with an error and the saved counter kept.
// A level scene that cannot be loaded (a broken document, a scene missing from the build list) sends
// the player back to the shop, status Begin and the begin panel open, with an error line.
// RestartGame() is the real restart the gaming panel's retry asks for: every panel, the persistent UI
// root and this manager go, and the start-up scene loads again, so start-up runs as at launch.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/sequence.h"
#include "game_flow/singleton_mono.h"

enum class EGameStatus { None = 0, Begin = 1, Gaming = 2, Complete = 3 };

const char* GameStatusName(EGameStatus rStatus);

class OV_AbstractModule;

class GameManager final : public Singleton_Mono<GameManager> {
 public:
  // The level counter start-up writes into the player data; negative keeps the saved counter.
  int startSceneIndex = -1;

  EGameStatus CurStatus() const { return mCurStatus; }
  void SetCurStatus(EGameStatus rStatus);
  // The gaming panel's module, fetched when a level starts (none before).
  OV_AbstractModule* GamingPanel() const;

  void GameBegin();
  void AddEvent();
  void GameStart();
  void GameComplete();
  // Waits rTime seconds of game time, then runs rAction once; run it on this manager.
  static eng::Sequence DelayToDo(float rTime, std::function<void()> rAction);
  void LoadSceneByLevel();
  void LoadHomeScene();
  void RestartGame();
  // The scene source's word that rScene could not be built; a level this manager asked for then
  // returns the player to the shop at the next frame.
  void OnSceneFailedToLoad(const std::string& rScene);

  // For the next start, replaces startSceneIndex (the command line's --start-level); nullopt clears it.
  static void SetStartLevelOverride(std::optional<int> rLevel) { sStartLevelOverride = rLevel; }

 protected:
  void OnFirstActive() override;

 private:
  void UnlockSkin(int rIndex);
  void SelectSkin(int rIndex);
  void OpenBeginPanel();
  void ApplyStartLevel();
  void ReturnToShopAfterFailedLevel(const std::string& rScene);

  static constexpr const char* kHomeScene = "HomeScene";

  EGameStatus mCurStatus = EGameStatus::None;
  eng::Ref<eng::Component> mGamingPanel;
  eng::Ref<eng::SceneObject> mUIRootParent;
  std::string mPendingLevelScene;  // the level scene last asked for, until it is reported failed
  static inline std::optional<int> sStartLevelOverride;
};
