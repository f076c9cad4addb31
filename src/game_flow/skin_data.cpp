#include "game_flow/skin_data.h"

#include <set>
#include <string>

#include "engine/assets/component_registry.h"
#include "engine/log.h"
#include "engine/scene3d/material.h"
#include "engine/scene_object.h"
#include "engine/ui/ui_sprite.h"
#include "game_flow/game_data.h"
#include "ui_framework/ov_templates.h"

namespace {

// The skins as a list, then the rules of the game's table: indices not negative, none twice, skin 0
// present. The failure names the entry it is about.
bool ReadSkins(SkinData& rTable, const eng::Json& rValue, eng::FieldReader& rReader) {
  std::vector<SkinAssetData> skins;
  if (!eng::FieldCodec<std::vector<SkinAssetData>>::Read(rValue, skins, rReader)) return false;
  std::set<int> seen;
  for (size_t i = 0; i < skins.size(); ++i) {
    auto entry = rReader.Enter(i);
    auto field = rReader.Enter("index");
    const int index = skins[i].index;
    if (index < 0) return rReader.Fail("skin index " + std::to_string(index) + " is negative");
    if (!seen.insert(index).second) return rReader.Fail("skin index " + std::to_string(index) + " is listed twice");
  }
  if (seen.count(0) == 0) return rReader.Fail("the table has no skin 0, the skin every player owns");
  rTable.mSkinDatas = std::move(skins);
  return true;
}

}  // namespace

const SkinAssetData* SkinData::Find(int rIndex) const {
  for (const SkinAssetData& skin : mSkinDatas) {
    if (skin.index == rIndex) return &skin;
  }
  return nullptr;
}

SkinTable SkinTable::Load() {
  const OV_Template loaded = OV_LoadTemplate(SkinData::kPath);
  if (!loaded) {
    // A malformed document has said why already; a missing one is quiet in the template store.
    eng::Log::Error(std::string("SkinData: no skin table at ") + SkinData::kPath);
    return {};
  }
  const SkinData* data = loaded.root->GetComponent<SkinData>();
  if (data == nullptr) {
    eng::Log::Error(std::string("SkinData: the document ") + SkinData::kPath + " has no SkinData component on its root");
    return {};
  }
  return {data, loaded.hold};
}

std::optional<SkinLook> SelectedSkinLook() {
  const SkinTable table = SkinTable::Load();
  if (!table) return std::nullopt;
  // Only an owned skin can be chosen (the store and the prize panel unlock before they select), so a
  // saved choice of a skin that is not owned, or not in the table at all, is a damaged save.
  const int selected = GameData::CurSelectSkinIndex();
  const SkinAssetData* skin = table.data->Find(selected);
  const char* fault = skin == nullptr ? "a skin the skin table does not have" : !GameData::IsUnlock(selected) ? "a skin that is locked" : nullptr;
  if (fault != nullptr) {
    GameData::ReportSaved("CurSelectSkinIndex", selected,
                          "GameData: the saved selected skin 'CurSelectSkinIndex' is " + std::to_string(selected) + ", " + fault +
                              " (a damaged save); showing skin 0");
    skin = table.data->Find(0);
  }
  if (skin == nullptr) return std::nullopt;  // the loader refuses such a table; kept for safety
  return SkinLook{skin->index, skin->icon, skin->color, skin->material, skin->name};
}

void RegisterSkinData() {
  eng::RegisterRecord<SkinAssetData>("SkinAssetData")
      .Field("index", &SkinAssetData::index)
      .Required()
      .Field("icon", &SkinAssetData::icon)
      .Field("color", &SkinAssetData::color, eng::kColor)
      .Custom("material", [](SkinAssetData& rSkin, const eng::Json& rValue, eng::FieldReader& rReader) {
        return eng::ReadMaterialField(rValue, rSkin.material, rReader);
      }, [](const SkinAssetData& rFrom, SkinAssetData& rTo, const eng::CloneMap&) { rTo.material = rFrom.material; })
      .Field("name", &SkinAssetData::name);
  eng::RegisterComponent<SkinData>("SkinData")
      .Custom("mSkinDatas", ReadSkins, [](const SkinData& rFrom, SkinData& rTo, const eng::CloneMap&) {
        rTo.mSkinDatas = rFrom.mSkinDatas;
      })
      .Required();
}
