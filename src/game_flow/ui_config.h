// UIConfig: the game's view configuration. It knows the eight panel names of UIPanel, loads a
// panel's template from the resources store ("UIPrefabs/<name>") when the first instance is about to
// be created, and counts live instances per panel; when the last one is destroyed it drops its
// reference to the template, so the next open loads it again. Every panel is single-use: destroyed
// when it closes, never kept hidden. Nothing is pre-instantiated and nothing opens by default.
// A panel whose template is missing or has no view component gets no view information: the open
// stops without creating a view, and LoadView logs which of the two it was.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "ui_framework/ov_view_info.h"

class UIConfig final : public OV_IViewConfig {
 public:
  static constexpr const char* AB_UIPath = "UIPrefabs";

  std::function<void()> OnComplete;

  void OnInit() override;
  std::string GetDefaultViewTable() override { return {}; }
  bool ContainsKey(std::string_view rViewTable) override;
  std::vector<std::string> GetCacheTables() override { return {}; }
  OV_IViewInfo* OnAddView(std::string_view rViewTable) override;
  void OnRemoveView(std::string_view rViewTable) override;
  void OnDispose() override;

  void LoadView(const std::string& rViewName);

  // Live instances of a panel (for tests and the trace); 0 for an unknown name.
  int ReferenceCount(const std::string& rViewName) const;
  bool IsLoaded(const std::string& rViewName) const;

 private:
  std::map<std::string, std::unique_ptr<OV_ViewInfo>, std::less<>> mViewInfoDict;
  std::map<std::string, int, std::less<>> mViewReferenceCount;
};
