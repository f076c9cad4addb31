#include "game_flow/level_info.h"

#include <string>
#include <typeindex>

#include "engine/assets/component_registry.h"
#include "engine/assets/resources_store.h"
#include "engine/log.h"
#include "engine/scene3d/material.h"
#include "engine/scene_object.h"
#include "game_flow/game_data.h"
#include "game_flow/game_resources.h"
#include "game_flow/skin_cover.h"

namespace {

std::shared_ptr<const AllLevelsInfo> sLoaded;
bool sLoadTried = false;

// The most rows a level table may have. The game plays MaxGameLevel of them in a loop; a few hundred
// more leave room for levels to come, and every row loads its outfit's sprite when the table is read,
// so a table of a million rows would stall the first shop visit for its sprites alone.
constexpr size_t kMaxLevelRows = 1'000;

// A row's sprite that cannot be loaded is this row's fault alone: one line at its place, and the
// placeholder, so the other levels keep their outfits.
bool ReadTargetSprite(LevelInfo& rRow, const eng::Json& rValue, eng::FieldReader& rReader) {
  if (!rValue.is_string()) {
    return rReader.Fail("expected a resources path of a sprite, got " + std::string(eng::JsonKindName(rValue)));
  }
  if (rReader.Store() == nullptr) return rReader.Fail("sprites cannot be loaded here");
  eng::FieldReader scratch(rReader.File(), rReader.Store());
  std::shared_ptr<const void> loaded;
  if (!rReader.Store()->LoadAssetForField(std::type_index(typeid(eng::Sprite)), rValue.get_ref<const std::string&>(),
                                          loaded, scratch)) {
    eng::Log::Error(eng::AssetError{rReader.File(), rReader.Pointer(),
                                    scratch.Error()->reason + "; the level shows the magenta placeholder"}
                        .Line());
    rRow.targetSprite = eng::PlaceholderTexture();
    return true;
  }
  rRow.targetSprite = std::static_pointer_cast<const eng::Sprite>(loaded);
  return true;
}

// The most rolls a level can ask to lie open: the work surface holds a few dozen pieces at most (the
// game's garments have two to six); the level's own check holds a row to the rolls its scene has.
constexpr int kMaxClothAmount = 100;

bool ReadClothAmount(LevelInfo& rRow, const eng::Json& rValue, eng::FieldReader& rReader) {
  int amount = 0;
  if (!eng::FieldCodec<int>::Read(rValue, amount, rReader)) return false;
  // A level needs at least one spread roll to finish; zero would end it before the first press.
  if (amount < 1) return rReader.Fail("clothAmount must be 1 or more, got " + std::to_string(amount));
  if (amount > kMaxClothAmount) {
    return rReader.Fail("clothAmount " + std::to_string(amount) + " is more rolls than a level can hold (" +
                        std::to_string(kMaxClothAmount) + ")");
  }
  rRow.clothAmount = amount;
  return true;
}

}  // namespace

const LevelInfo* AllLevelsInfo::Row(int rIndex) const {
  if (rIndex < 0 || rIndex >= static_cast<int>(mInfos.size())) return nullptr;
  return &mInfos[static_cast<size_t>(rIndex)];
}

void AllLevelsInfo::RegisterRecords() {
  eng::RegisterRecord<LevelInfo>("LevelInfo")
      .Custom("targetSprite", &ReadTargetSprite,
              [](const LevelInfo& rFrom, LevelInfo& rTo, const eng::CloneMap&) { rTo.targetSprite = rFrom.targetSprite; })
      .Required()
      .Custom("clothAmount", &ReadClothAmount,
              [](const LevelInfo& rFrom, LevelInfo& rTo, const eng::CloneMap&) { rTo.clothAmount = rFrom.clothAmount; })
      .Required();
}

std::shared_ptr<const AllLevelsInfo> AllLevelsInfo::Read(eng::ResourcesStore& rStore, std::string_view rPath) {
  eng::TableRef table = rStore.LoadTable(rPath);
  if (table == nullptr) return nullptr;  // the store said why
  eng::FieldReader reader(table->File(), &rStore);
  auto result = std::make_shared<AllLevelsInfo>();
  const eng::Json& root = table->Root();
  const auto fail = [&](std::string rReason) {
    reader.Fail(std::move(rReason));
    eng::Log::Error(reader.Error()->Line());
    return nullptr;
  };
  if (!root.is_object()) return fail("expected an object with the array \"mInfos\", got " + std::string(eng::JsonKindName(root)));
  for (const auto& [key, value] : root.items()) {
    if (key == "mInfos") continue;
    auto scope = reader.Enter(key);
    return fail("unknown field " + eng::Quoted(key) + " of the level table");
  }
  if (!root.contains("mInfos")) return fail("the level table needs the array \"mInfos\"");
  {
    auto scope = reader.Enter("mInfos");
    const eng::Json& rowsValue = root["mInfos"];
    if (rowsValue.is_array() && rowsValue.size() > kMaxLevelRows) {
      return fail(std::to_string(rowsValue.size()) + " rows, more than a level table may have (" + std::to_string(kMaxLevelRows) + ")");
    }
    if (!eng::FieldCodec<std::vector<LevelInfo>>::Read(rowsValue, result->mInfos, reader)) {
      eng::Log::Error(reader.Error()->Line());
      return nullptr;
    }
    const int rows = static_cast<int>(result->mInfos.size());
    if (rows < GameData::MaxGameLevel) {
      // The rows there are still serve their levels; the others show the placeholder.
      eng::Log::Error(eng::AssetError{reader.File(), reader.Pointer(),
                                      std::to_string(rows) + " rows, the game needs one for each of its " +
                                          std::to_string(GameData::MaxGameLevel) + " levels; levels " +
                                          std::to_string(rows + 1) + " to " + std::to_string(GameData::MaxGameLevel) +
                                          " show the magenta placeholder"}
                          .Line());
    }
  }
  return result;
}

std::shared_ptr<const AllLevelsInfo> AllLevelsInfo::Load() {
  if (sLoadTried) return sLoaded;
  eng::ResourcesStore* store = GameResources::Store("the level table");
  if (store == nullptr) return nullptr;
  sLoadTried = true;
  sLoaded = Read(*store, kPath);
  return sLoaded;
}

void AllLevelsInfo::ForgetLoaded() {
  sLoaded.reset();
  sLoadTried = false;
}

std::shared_ptr<const eng::Sprite> AllLevelsInfo::TargetSpriteOf(int rIndex) {
  const std::shared_ptr<const AllLevelsInfo> table = Load();
  const LevelInfo* row = table != nullptr ? table->Row(rIndex) : nullptr;
  if (row == nullptr || row->targetSprite == nullptr) return eng::PlaceholderTexture();
  return row->targetSprite;
}

void LevelManager::OnFirstActive() {
  if (const std::shared_ptr<const AllLevelsInfo> table = AllLevelsInfo::Load()) mAllLevelInfos = table->Infos();
  DressWorkSurface();
}

void LevelManager::DressWorkSurface() {
  eng::SceneObject* rig = Owner().Parent();
  eng::SceneObject* surface = rig != nullptr ? rig->Find(kWorkSurface) : nullptr;
  if (surface == nullptr || surface->GetComponent<SkinCover>() != nullptr) return;
  // Dressed at once rather than at the cover's own first-active hook a frame later.
  surface->AddComponent<SkinCover>().Apply();
}
