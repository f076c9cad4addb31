/*
 * Turns a JSON document into a list of view entries and then serves lookups by table name.
 * FromDocument checks the fields, loads each entry's template and returns a configuration only if
 * everything was good. OnInit must run before ContainsKey or OnAddView can find anything, because
 * it builds the map they search. That map points into GameViewList, so the list must not grow,
 * shrink or be reordered afterwards.
 */
#include "ui_framework/ov_asset_view_config.h"

#include "engine/log.h"
#include "engine/scene_object.h"
#include "ui_framework/ov_abstract_view.h"
#include "ui_framework/ov_config_document.h"
#include "ui_framework/ov_templates.h"

std::unique_ptr<OV_ViewConfig> OV_ViewConfig::FromDocument(const nlohmann::json& rDocument, std::string_view rFile) {
  ov_detail::ConfigReader reader(rFile);
  if (!reader.ExpectObject(rDocument, "", {"type", "ConfigName", "DefaultViewTable", "GameViewList"})) return nullptr;
  auto config = std::make_unique<OV_ViewConfig>();
  // Preset to the accepted name, so a document that leaves out the optional type field passes the
  // check below.
  std::string type = "OV_ViewConfig";
  bool good = reader.ReadString(rDocument, "", "type", type);
  if (good && type != "OV_ViewConfig") {
    reader.Fail("/type", "expected \"OV_ViewConfig\", got \"" + type + "\"");
    good = false;
  }
  // The read stands left of && so that it runs even after an earlier failure; one load then
  // reports as many errors as possible. The entry fields below follow the same pattern.
  good = reader.ReadString(rDocument, "", "ConfigName", config->ConfigName) && good;
  good = reader.ReadString(rDocument, "", "DefaultViewTable", config->DefaultViewTable) && good;
  const auto list = rDocument.find("GameViewList");
  if (list != rDocument.end()) {
    if (!list->is_array()) {
      reader.Fail("/GameViewList", "expected an array of view entries, got " + ov_detail::Kind(*list));
      // Without an array there are no entries to check, so this returns at once, while a bad entry
      // only clears good and lets the loop go on.
      return nullptr;
    }
    for (size_t i = 0; i < list->size(); ++i) {
      const std::string pointer = "/GameViewList/" + std::to_string(i);
      const nlohmann::json& item = (*list)[i];
      if (!reader.ExpectObject(item, pointer, {"View", "Table", "autoLoad", "isOnce"})) {
        good = false;
        continue;
      }
      OV_ViewInfo info;
      std::string viewPath;
      bool itemGood = reader.ReadString(item, pointer, "View", viewPath);
      itemGood = reader.ReadString(item, pointer, "Table", info.Table) && itemGood;
      itemGood = reader.ReadBool(item, pointer, "autoLoad", info.autoLoad) && itemGood;
      itemGood = reader.ReadBool(item, pointer, "isOnce", info.isOnce) && itemGood;
      if (itemGood && viewPath.empty()) {
        reader.Fail(pointer, "the entry names no View template");
        itemGood = false;
      }
      if (itemGood) {
        const OV_Template loaded = OV_LoadTemplate(viewPath);
        info.View = loaded.View();
        // The entry keeps the hold together with the view taken from the same loaded template.
        info.TemplateHold = loaded.hold;
        if (!info.View) {
          reader.Fail(pointer + "/View", "no view template at '" + viewPath + "'");
          itemGood = false;
        }
      }
      if (itemGood) config->GameViewList.push_back(std::move(info));
      good = good && itemGood;
    }
  }
  // One bad entry rejects the whole configuration, including the entries already added.
  if (!good) return nullptr;
  return config;
}

std::unique_ptr<OV_ViewConfig> OV_ViewConfig::Load(std::string_view rPath) {
  const std::optional<OV_Document> document = OV_LoadDocument(rPath);
  if (!document) return nullptr;
  return FromDocument(document->root, document->file);
}

void OV_ViewConfig::OnInit() {
  eng::Log::Info("Init ViewConfig : " + ConfigName);
  mViewDic = GetViewModleDic();
}

std::map<std::string, OV_IViewInfo*, std::less<>> OV_ViewConfig::GetViewModleDic() {
  std::map<std::string, OV_IViewInfo*, std::less<>> dictionary;
  // By reference, since the loop writes default tables back into the list and stores the entries'
  // addresses. With a first entry of empty table and template object "BeginPanel", and a second
  // with table "BeginPanel", the first is filled in and mapped, and the second is reported and
  // left out of the map.
  for (OV_ViewInfo& entry : GameViewList) {
    if (entry.Table.empty()) {
      const OV_AbstractView* view = entry.GetView();
      if (view == nullptr) {
        eng::Log::Error("[Orvane] OV_ViewConfig '" + ConfigName + "': an entry has neither a table nor a template; skipped");
        continue;
      }
      entry.Table = view->Owner().Name();
    }
    if (dictionary.contains(entry.Table)) {
      eng::Log::Error("[Orvane] View数据出现重名数据：" + entry.Table);
      continue;
    }
    dictionary.emplace(entry.Table, &entry);
  }
  return dictionary;
}

bool OV_ViewConfig::ContainsKey(std::string_view rViewTable) { return mViewDic.find(rViewTable) != mViewDic.end(); }

std::vector<std::string> OV_ViewConfig::GetCacheTables() {
  std::vector<std::string> tables;
  // Walks the list rather than the map to keep the authored order, as the map sorts by name. Empty
  // tables are filled in only once OnInit has run.
  for (const OV_ViewInfo& entry : GameViewList) {
    if (entry.autoLoad) tables.push_back(entry.Table);
  }
  return tables;
}

OV_IViewInfo* OV_ViewConfig::OnAddView(std::string_view rViewTable) {
  const auto found = mViewDic.find(rViewTable);
  return found == mViewDic.end() ? nullptr : found->second;
}
