// The skin table and what a selected skin changes in the game.
// "Data/SkinData" is a document whose root carries one SkinData component; its skins are listed in
// store order, each with its identity (`index`: the unlock key "Skin<index>" and the value of the
// saved selection), the store's picture (`icon`, a sprite; without one the store shows a swatch of
// `color`), the cloth colour and material it gives the game, and a display name. The table must hold
// skin 0 (every player owns it) and no index twice; a table that breaks this fails to load with one
// error line naming the file and the place.
// SelectedSkinLook() is the one seam the shop and the work surface read to dress their cloth: the
// look of the saved selection, restored on every launch from the preferences store. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/component.h"

namespace eng {
class Sprite;
}

struct SkinAssetData {
  int index = 0;
  std::shared_ptr<const eng::Sprite> icon;
  glm::vec4 color{1.0f};
  std::string material;  // resources path of the cloth material ("Fabrics/Denim"); empty: plain colour
  std::string name;
};

class SkinData final : public eng::Component {
 public:
  static constexpr const char* kPath = "Data/SkinData";

  std::vector<SkinAssetData> mSkinDatas;

  const std::vector<SkinAssetData>& SkinDatas() const { return mSkinDatas; }
  // The entry of a skin index, or nullptr.
  const SkinAssetData* Find(int rIndex) const;
};

// A loaded skin table with the hold that keeps it loaded; keep the whole value while reading it.
struct SkinTable {
  const SkinData* data = nullptr;
  std::shared_ptr<const void> hold;

  explicit operator bool() const { return data != nullptr; }
  // Loads "Data/SkinData" through the view framework's template store; empty after one error line.
  static SkinTable Load();
};

// What the selected skin changes: the colour and material of the cloth the game dresses.
struct SkinLook {
  int index = 0;
  glm::vec4 color{1.0f};
  std::string material;
};

// The look of the saved selected skin. A saved selection that is not in the table, or not unlocked,
// gives skin 0's look (the skin every player owns). None when the table cannot be loaded.
std::optional<SkinLook> SelectedSkinLook();

// Registers SkinAssetData and SkinData for asset documents (part of RegisterGameFlowComponents).
void RegisterSkinData();
