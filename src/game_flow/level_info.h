// The level table: for each of the game's 30 levels, the outfit the client wants (shown on the
// client's parcel and in its thought bubble) and how many cloth rolls the player must spread before
// the level may finish. It is the data asset "GameData/AllLevelsInfo" (assets/GameData/AllLevelsInfo.json):
//   { "mInfos": [ { "targetSprite": "Sprites/Garments/ScarfRed", "clothAmount": 3 }, ... ] }
// Row i belongs to every level counter whose CurIndex is i, so the table needs MaxGameLevel rows.
// Faults are reported once per run with one error line naming the file, the place and the reason,
// and lose nothing: a missing sprite shows as the magenta placeholder in its row; a table with too
// few rows keeps the rows it has (Row() answers nullptr past them); a table that cannot be read at
// all (bad JSON, a wrong value) answers nullptr. Callers show the placeholder for a row they lack.
// LevelManager is the level scenes' holder of the rows, for the play controller's finish test.
// Main thread only.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/ui/ui_sprite.h"
#include "game_flow/singleton_mono.h"

namespace eng {
class ResourcesStore;
}

struct LevelInfo {
  std::shared_ptr<const eng::Sprite> targetSprite;
  int clothAmount = 1;
};

class AllLevelsInfo {
 public:
  static constexpr const char* kPath = "GameData/AllLevelsInfo";

  const std::vector<LevelInfo>& Infos() const { return mInfos; }
  // Row rIndex, or nullptr past the table's end.
  const LevelInfo* Row(int rIndex) const;

  // The game's table through the bound resources store, read at the first call of a run and kept;
  // nullptr when it cannot be read (reported at that first call only).
  static std::shared_ptr<const AllLevelsInfo> Load();
  // The table at rPath of rStore, read now; every fault is one error line. For Load, tools and tests.
  static std::shared_ptr<const AllLevelsInfo> Read(eng::ResourcesStore& rStore, std::string_view rPath);
  // Forgets what Load kept, so the next call reads again (a new run binds a new store).
  static void ForgetLoaded();
  // The sprite of row rIndex, or the magenta placeholder when the table or the row is missing.
  static std::shared_ptr<const eng::Sprite> TargetSpriteOf(int rIndex);

  // Registers LevelInfo's fields for the table reader; RegisterGameFlowComponents calls it.
  static void RegisterRecords();

 private:
  std::vector<LevelInfo> mInfos;
};

// The level scenes' scene singleton that holds the level table's rows once the scene starts. It also
// dresses the level's table: the rig's child kWorkSurface (a sibling of the manager's object) gets a
// SkinCover, so every level shows the selected skin's cover without each level document saying so.
// A rig that lists a SkinCover on its surface itself keeps that one; a rig without a work surface
// (a test's bare rig) has nothing to dress.
class LevelManager final : public Singleton_Mono<LevelManager> {
 public:
  static constexpr const char* kWorkSurface = "WorkSurface";

  const std::vector<LevelInfo>& AllLevelInfos() const { return mAllLevelInfos; }

 protected:
  void OnFirstActive() override;

 private:
  void DressWorkSurface();

  std::vector<LevelInfo> mAllLevelInfos;
};
