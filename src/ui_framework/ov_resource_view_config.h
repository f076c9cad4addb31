// OV_Resource_ViewConfig: a view configuration authored as a data asset that names a folder of the
// resources store: any table resolves to the template at ResourceViewPath + table (no separator is
// added, so a folder path ends with "/"), loaded the first time the table is asked for and kept
// until the configuration is disposed. Tables of persistenceList are instantiated hidden as soon as a
// controller takes the configuration and their views are hidden and reused on close; every other
// table's views are destroyed on close. DefaultView (empty for none) opens last.
// Asset document:
//   { "type": "OV_Resource_ViewConfig", "ResourceViewPath": "UIPrefabs/", "DefaultView": "BeginPanel",
//     "persistenceList": [ "StorePanel" ] }
// Every field is optional; unknown fields and wrong value types are errors naming the file and the
// JSON pointer. OnDispose forgets the loaded templates and asks the store to release unused ones
// (the store's counting is exact, so nothing else needs collecting).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "ui_framework/ov_view_info.h"

class OV_Resource_ViewConfig final : public OV_IViewConfig {
 public:
  OV_Resource_ViewConfig() = default;
  OV_Resource_ViewConfig(const OV_Resource_ViewConfig&) = delete;
  OV_Resource_ViewConfig& operator=(const OV_Resource_ViewConfig&) = delete;

  static std::unique_ptr<OV_Resource_ViewConfig> FromDocument(const nlohmann::json& rDocument, std::string_view rFile);
  static std::unique_ptr<OV_Resource_ViewConfig> Load(std::string_view rPath);

  void OnInit() override { mViewDic.clear(); }
  std::string GetDefaultViewTable() override { return DefaultView; }
  // Loads and registers the table's template on first ask; false (nothing registered) without one.
  bool ContainsKey(std::string_view rViewTable) override;
  std::vector<std::string> GetCacheTables() override { return persistenceList; }
  OV_IViewInfo* OnAddView(std::string_view rViewTable) override;
  void OnRemoveView(std::string_view /*rViewTable*/) override {}
  void OnDispose() override;

  std::string ResourceViewPath;
  std::string DefaultView;
  std::vector<std::string> persistenceList;

 private:
  bool IsPersistent(std::string_view rViewTable) const;

  std::map<std::string, OV_ViewInfo, std::less<>> mViewDic;  // map nodes stay put: infos handed out stay valid
};
