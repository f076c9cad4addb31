// LevelProgressBar and LevelItem: the begin panel's picture of the current block of
// GameData::MaxGameLevel (30) levels. The bar's green fill grows from empty on a block's first level
// to full on its last; each LevelItem marks one level of the block with its 1-based number and a lit
// dot for every level up to the saved one. Both live in the begin panel's template, which sets their
// fields (greenBar; activeImage and levelText). The bar draws itself once, when it first becomes
// active (so on every opening of the one-time begin panel): it gathers the items on its own object
// and its active descendants, in hierarchy order, and numbers them from the block's first level.
// A missing widget reference is reported as an error naming the object and skipped. Main thread only.
#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/handle.h"

namespace eng {
class UiImage;
class UiText;
}  // namespace eng

class LevelItem final : public eng::Component {
 public:
  eng::Ref<eng::UiImage> activeImage;  // the lit dot; its object is shown for reached levels
  eng::Ref<eng::UiText> levelText;

  // levelText <- rLevel in plain decimal; the lit dot shown exactly when rIsActive.
  void LevelItemSetActive(int rLevel, bool rIsActive);
};

class LevelProgressBar final : public eng::Component {
 public:
  eng::Ref<eng::UiImage> greenBar;                   // drawn as a fill, 0 .. 1 over the block
  std::vector<eng::Ref<LevelItem>> mAllLevelItems;   // refilled from the hierarchy when drawn first

  // Redraws fill and items from the saved level counter.
  void SetUILevelProgress();

 protected:
  // Before its first frame, so after the start-up that opened the panel has written the start level.
  void OnFirstActive() override;
};
