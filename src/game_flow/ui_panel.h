// UIPanel: the names of the game's panel templates ("UIPrefabs/<name>"), which are also the view
// tables the view controller opens them by.
#pragma once

#include <string>
#include <vector>

class UIPanel {
 public:
  static constexpr const char* BeginPanel = "BeginPanel";
  static constexpr const char* GamingPanel = "GamingPanel";
  static constexpr const char* GameCompletePanel = "GameCompletePanel";
  static constexpr const char* GameFailPanel = "GameFailPanel";
  static constexpr const char* StorePanel = "StorePanel";
  static constexpr const char* PrizePanel = "PrizePanel";
  static constexpr const char* HomePanel = "HomePanel";
  static constexpr const char* SwitchMaskPanel = "SwitchMaskPanel";

  // A new list of every name, in declaration order.
  static std::vector<std::string> GetAllPanelTable() {
    return {BeginPanel, GamingPanel, GameCompletePanel, GameFailPanel, StorePanel, PrizePanel, HomePanel, SwitchMaskPanel};
  }
};
