// OV_ViewConfig: a view configuration authored as a data asset: a list of view entries, each naming
// its template directly. An entry's table defaults to its template object's name (filled in at
// initialisation); entries with autoLoad are instantiated hidden as soon as a controller takes the
// configuration (in list order); entries with isOnce give single-use views; DefaultViewTable opens
// last. A table listed twice is an error; the first entry wins.
// Asset document (resources path, ".json"):
//   { "type": "OV_ViewConfig", "ConfigName": "Main", "DefaultViewTable": "BeginPanel",
//     "GameViewList": [ { "View": "UIPrefabs/BeginPanel", "Table": "", "autoLoad": false, "isOnce": true } ] }
// Every field is optional (defaults: empty, empty list, false); unknown fields, wrong value types and
// a View path without a view template are errors naming the file and the JSON pointer.
// The configuration owns its entries; the template store owns the templates.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "ui_framework/ov_view_info.h"

class OV_ViewConfig final : public OV_IViewConfig {
 public:
  OV_ViewConfig() = default;
  OV_ViewConfig(const OV_ViewConfig&) = delete;
  OV_ViewConfig& operator=(const OV_ViewConfig&) = delete;

  // The configuration described by rDocument, or nullptr after an error line naming rFile.
  static std::unique_ptr<OV_ViewConfig> FromDocument(const nlohmann::json& rDocument, std::string_view rFile);
  // Loads the asset at the resources path through the template store.
  static std::unique_ptr<OV_ViewConfig> Load(std::string_view rPath);

  void OnInit() override;
  std::string GetDefaultViewTable() override { return DefaultViewTable; }
  bool ContainsKey(std::string_view rViewTable) override;
  std::vector<std::string> GetCacheTables() override;
  OV_IViewInfo* OnAddView(std::string_view rViewTable) override;
  void OnRemoveView(std::string_view /*rViewTable*/) override {}
  void OnDispose() override {}

  // Fills in missing tables from the template names and maps every table to its first entry.
  std::map<std::string, OV_IViewInfo*, std::less<>> GetViewModleDic();

  std::string ConfigName;
  std::string DefaultViewTable;
  std::vector<OV_ViewInfo> GameViewList;

 private:
  std::map<std::string, OV_IViewInfo*, std::less<>> mViewDic;
};
