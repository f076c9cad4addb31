#include "screens/level_progress_bar.h"

#include <string>

#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "game_flow/game_data.h"

namespace {

// Depth first, an object's own items before its children's: the order the items are drawn in.
void CollectItems(const eng::SceneObject& rNode, std::vector<eng::Ref<LevelItem>>& rOut) {
  for (LevelItem* item : rNode.GetComponents<LevelItem>()) rOut.emplace_back(item);
  for (const auto& child : rNode.Children()) {
    if (child->ActiveInHierarchy()) CollectItems(*child, rOut);
  }
}

}  // namespace

void LevelItem::LevelItemSetActive(int rLevel, bool rIsActive) {
  if (eng::UiText* text = levelText.Get()) {
    text->SetText(std::to_string(rLevel));
  } else {
    eng::Log::Error("LevelItem '" + Owner().Path() + "': levelText is not set", &Owner());
  }
  if (eng::UiImage* image = activeImage.Get()) {
    image->Owner().SetActive(rIsActive);
  } else {
    eng::Log::Error("LevelItem '" + Owner().Path() + "': activeImage is not set", &Owner());
  }
}

void LevelProgressBar::OnFirstActive() {
  mAllLevelItems.clear();
  CollectItems(Owner(), mAllLevelItems);
  SetUILevelProgress();
}

void LevelProgressBar::SetUILevelProgress() {
  const int level = GameData::CurGameLevel();  // never below 0: the player data bounds it
  constexpr int kBlock = GameData::MaxGameLevel;
  const int inBlock = level % kBlock;  // 0 on a block's first level, kBlock - 1 on its last
  if (eng::UiImage* bar = greenBar.Get()) {
    bar->SetFillAmount(static_cast<float>(inBlock) / static_cast<float>(kBlock - 1));
  } else {
    eng::Log::Error("LevelProgressBar '" + Owner().Path() + "': greenBar is not set", &Owner());
  }
  const int firstLevel = level - inBlock + 1;  // 1-based number of the block's first level
  for (size_t i = 0; i < mAllLevelItems.size(); ++i) {
    LevelItem* item = mAllLevelItems[i].Get();
    if (item == nullptr) continue;
    const int index = static_cast<int>(i);
    item->LevelItemSetActive(firstLevel + index, index <= inBlock);
  }
}
