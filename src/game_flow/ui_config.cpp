/*
 * Keeps two maps keyed by panel name in step: one owns the loaded template information, the other
 * counts live instances. OnInit enters every name with nothing loaded, OnAddView loads on demand
 * and counts up, and OnRemoveView counts down and frees the information at zero. OnInit has to run
 * first, since ContainsKey answers from the keys it enters.
 */
#include "game_flow/ui_config.h"

#include "engine/log.h"
#include "engine/scene_object.h"
#include "game_flow/ui_panel.h"
#include "ui_framework/ov_abstract_view.h"
#include "ui_framework/ov_templates.h"

void UIConfig::OnInit() {
  mViewInfoDict.clear();
  mViewReferenceCount.clear();
  for (const std::string& name : UIPanel::GetAllPanelTable()) {
    mViewInfoDict[name] = nullptr;
    mViewReferenceCount[name] = 0;
  }
  if (OnComplete) OnComplete();
}

bool UIConfig::ContainsKey(std::string_view rViewTable) { return mViewInfoDict.find(rViewTable) != mViewInfoDict.end(); }

OV_IViewInfo* UIConfig::OnAddView(std::string_view rViewTable) {
  const std::string table(rViewTable);
  // A failed load leaves the entry null, so the next open tries again.
  if (!mViewInfoDict[table]) LoadView(table);
  OV_ViewInfo* info = mViewInfoDict[table].get();
  // Only instances that can be created count; a panel without a template gets none.
  if (info != nullptr) ++mViewReferenceCount[table];
  return info;
}

void UIConfig::LoadView(const std::string& rViewName) {
  auto it = mViewInfoDict.find(rViewName);
  if (it != mViewInfoDict.end() && it->second) return;
  const std::string path = std::string(AB_UIPath) + "/" + rViewName;
  const OV_Template loaded = OV_LoadTemplate(path);
  if (!loaded) {
    eng::Log::Error("UIConfig: panel '" + rViewName + "' has no template at " + path);
    return;
  }
  if (loaded.View() == nullptr) {
    eng::Log::Error("UIConfig: the template " + path + " has no view component");
    return;
  }
  mViewInfoDict[rViewName] = std::make_unique<OV_ViewInfo>(loaded, rViewName, false, true);
  // OnAddView counts the first instance right after this.
  mViewReferenceCount[rViewName] = 0;
}

void UIConfig::OnRemoveView(std::string_view rViewTable) {
  auto count = mViewReferenceCount.find(rViewTable);
  // Unknown names and counts already at zero are ignored, so a count never goes negative.
  if (count == mViewReferenceCount.end() || count->second <= 0) return;
  if (--count->second == 0) {
    auto info = mViewInfoDict.find(rViewTable);
    // Destroys the object whose raw pointer OnAddView handed out. The key stays, so ContainsKey
    // still answers true and the next open reloads.
    if (info != mViewInfoDict.end()) info->second = nullptr;
  }
}

void UIConfig::OnDispose() { mViewInfoDict.clear(); }

int UIConfig::ReferenceCount(const std::string& rViewName) const {
  auto it = mViewReferenceCount.find(rViewName);
  return it == mViewReferenceCount.end() ? 0 : it->second;
}

bool UIConfig::IsLoaded(const std::string& rViewName) const {
  auto it = mViewInfoDict.find(rViewName);
  return it != mViewInfoDict.end() && it->second != nullptr;
}
