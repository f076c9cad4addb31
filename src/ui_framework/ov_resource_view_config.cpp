/*
 * Builds a view configuration from a JSON document and resolves its tables to templates on demand.
 * Load fetches the document through the template store and hands it to FromDocument, which gives a
 * complete configuration or nullptr. ContainsKey fills mViewDic and OnAddView only looks there, so
 * a table has to be asked for through ContainsKey before OnAddView can find it.
 */
#include "ui_framework/ov_resource_view_config.h"

#include <algorithm>

#include "ui_framework/ov_abstract_view.h"
#include "ui_framework/ov_config_document.h"
#include "ui_framework/ov_templates.h"

std::unique_ptr<OV_Resource_ViewConfig> OV_Resource_ViewConfig::FromDocument(const nlohmann::json& rDocument,
                                                                             std::string_view rFile) {
  ov_detail::ConfigReader reader(rFile);
  if (!reader.ExpectObject(rDocument, "", {"type", "ResourceViewPath", "DefaultView", "persistenceList"})) return nullptr;
  auto config = std::make_unique<OV_Resource_ViewConfig>();
  // Preset to the expected name, so a document that leaves the field out passes the check below.
  std::string type = "OV_Resource_ViewConfig";
  bool good = reader.ReadString(rDocument, "", "type", type);
  if (good && type != "OV_Resource_ViewConfig") {
    reader.Fail("/type", "expected \"OV_Resource_ViewConfig\", got \"" + type + "\"");
    good = false;
  }
  // The read stands left of && so that it runs even after an earlier failure, and one pass reports
  // the errors of all fields.
  good = reader.ReadString(rDocument, "", "ResourceViewPath", config->ResourceViewPath) && good;
  good = reader.ReadString(rDocument, "", "DefaultView", config->DefaultView) && good;
  good = reader.ReadStringList(rDocument, "", "persistenceList", config->persistenceList) && good;
  if (!good) return nullptr;
  return config;
}

std::unique_ptr<OV_Resource_ViewConfig> OV_Resource_ViewConfig::Load(std::string_view rPath) {
  const std::optional<OV_Document> document = OV_LoadDocument(rPath);
  if (!document) return nullptr;
  return FromDocument(document->root, document->file);
}

bool OV_Resource_ViewConfig::IsPersistent(std::string_view rViewTable) const {
  return std::find(persistenceList.begin(), persistenceList.end(), rViewTable) != persistenceList.end();
}

bool OV_Resource_ViewConfig::ContainsKey(std::string_view rViewTable) {
  if (mViewDic.find(rViewTable) != mViewDic.end()) return true;
  const OV_Template loaded = OV_LoadTemplate(ResourceViewPath + std::string(rViewTable));
  // Nothing is remembered for a failed table, so the next ask tries the store again.
  if (loaded.View() == nullptr) return false;
  const bool persistent = IsPersistent(rViewTable);
  mViewDic.emplace(std::string(rViewTable), OV_ViewInfo(loaded, std::string(rViewTable), persistent, !persistent));
  return true;
}

OV_IViewInfo* OV_Resource_ViewConfig::OnAddView(std::string_view rViewTable) {
  const auto found = mViewDic.find(rViewTable);
  return found == mViewDic.end() ? nullptr : &found->second;
}

void OV_Resource_ViewConfig::OnDispose() {
  // The records hold their templates, so they must go before the store is asked to drop unused
  // ones.
  mViewDic.clear();
  OV_UnloadUnusedTemplates();
}
