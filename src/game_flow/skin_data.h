// The skin table and what a selected skin changes in the game.
// A skin is a table cover: the cloth that lies over the tailor's work table in every level and over
// the shop counter (skin_cover.h puts it there). "Data/SkinData" is a document whose root carries
// one SkinData component; its skins are listed in store order, each with its identity (`index`: the
// unlock key "Skin<index>" and the value of the saved selection), the store's picture (`icon`, a
// sprite of that cover folded; without one the store shows a swatch of `color`), the cover's
// `material` (a resources path, "Materials/Covers/Denim"), its main colour and a display name. The
// table must hold skin 0 (every player owns it) and no index twice; a table that breaks this fails
// to load with one error line naming the file and the place. A material that cannot be loaded is
// reported the same way and shows as the magenta placeholder, so the fault is seen, never hidden.
// SelectedSkinLook() is the one seam the work surface, the counter and the begin panel's store
// button read: the look of the saved selection, restored on every launch from the preferences
// store. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/component.h"

namespace eng {
class Material;
class Sprite;
}  // namespace eng

struct SkinAssetData {
  int index = 0;
  std::shared_ptr<const eng::Sprite> icon;
  glm::vec4 color{1.0f};
  std::shared_ptr<eng::Material> material;  // the cover; none: the surfaces keep their own look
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

// What the selected skin changes: the cover the game dresses its table and counter in, and its colour.
// The material is shared with the table and must not be changed in place.
struct SkinLook {
  int index = 0;
  std::shared_ptr<const eng::Sprite> icon;  // the store's picture of the cover; may be none
  glm::vec4 color{1.0f};
  std::shared_ptr<eng::Material> material;
  std::string name;
};

// The look of the saved selected skin. A saved selection that is not in the table, or not unlocked,
// gives skin 0's look (the skin every player owns). None when the table cannot be loaded.
std::optional<SkinLook> SelectedSkinLook();

// Registers SkinAssetData and SkinData for asset documents (part of RegisterGameFlowComponents).
void RegisterSkinData();
