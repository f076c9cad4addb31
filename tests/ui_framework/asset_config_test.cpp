// The two asset-defined view configurations: read from their documents, and run by a controller
// over the resources store (templates from tests/data/ui_framework) or over code-built templates.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/assets.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_fields.h"
#include "engine/ui/ui_text.h"
#include "ov_test_support.h"
#include "ui_framework/ov_resources_templates.h"

namespace uifwtest {
namespace {

using Names = std::vector<std::string>;

// The module of the document panels.
class DocPanel final : public OV_AbstractModule {
 public:
  eng::UiText* mAmount = nullptr;
  std::vector<eng::UiText*> mDays;
  int starts = 0;

  const OV_BindingTable& GetBindingTable() const override {
    static const OV_BindingTable table{Bind(OV_MEMBER(DocPanel, mAmount), "Money/Amount"),
                                       BindList(OV_MEMBER(DocPanel, mDays), "Days", "Day{n}", 1),
                                       BindButton(OV_MEMBER(DocPanel, OnClickStartBtn), {"StartBtn"})};
    return table;
  }

 private:
  void OnClickStartBtn() {
    ++starts;
    if (mAmount != nullptr) mAmount->SetText("20");
  }
};

Names ErrorsOf(const eng::LogCapture& rLog) {
  Names lines;
  for (const eng::LogLine& line : rLog.Lines()) {
    if (line.level == eng::ELogLevel::Error) lines.push_back(line.message);
  }
  return lines;
}

// A controller over the resources store and the documents of tests/data/ui_framework.
class DocumentConfigTest : public ViewTest {
 public:
  DocumentConfigTest() {
    eng::RegisterUiComponents();
    RegisterUiFrameworkComponents();
    OV_RegisterModule<DocPanel>("DocPanel");
    OV_SetTemplateStore(&templates);
  }

  Names PoolTables() const {
    Names tables;
    for (const OV_AbstractView* view : controller->ViewPool()) {
      tables.push_back(view->VIEWTABLE + (view->Owner().ActiveSelf() ? "" : "-") + (view->isOnce ? "(once)" : ""));
    }
    return tables;
  }

  eng::ResourcesStore resources{world, std::filesystem::path(TAILOR_TEST_DATA_DIR) / "ui_framework"};
  OV_ResourcesTemplates templates{resources};
  std::unique_ptr<OV_Controller> controller;
};

TEST_F(DocumentConfigTest, ResourceFolderConfiguration) {
  std::unique_ptr<OV_Resource_ViewConfig> config = OV_Resource_ViewConfig::Load("Configs/Folder");
  ASSERT_NE(config, nullptr) << (log.Lines().empty() ? "" : log.Lines().back().message);
  EXPECT_EQ(config->ResourceViewPath, "UIPrefabs/");
  controller = OV_Controller::InstantiateViewManager(config.get(), *canvas);
  // The persistent StorePanel was made hidden and then opened as the default; "Missing" has no
  // template and is passed over without a word.
  EXPECT_EQ(PoolTables(), (Names{"StorePanel"}));
  EXPECT_TRUE(log.Lines().empty());

  // Open the begin panel by name, click by child path, read the bound fields.
  OV_AbstractView* begin = controller->OpenView("BeginPanel");
  ASSERT_NE(begin, nullptr);
  auto* panel = controller->GetViewModule<DocPanel>("BeginPanel");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->prioritylevel, 0);  // authored in the template
  ASSERT_EQ(panel->mDays.size(), 3u);
  EXPECT_EQ(panel->mDays[2]->Text(), "3");
  canvas->Find("BeginPanel/StartBtn")->GetComponent<eng::UiButton>()->Click();
  EXPECT_EQ(panel->starts, 1);
  EXPECT_EQ(canvas->Find("BeginPanel/Money/Amount")->GetComponent<eng::UiText>()->Text(), "20");

  // Persistent views are hidden and reused, the others destroyed.
  controller->CloseAllView();
  Frame();
  EXPECT_EQ(PoolTables(), (Names{"StorePanel-"}));
  EXPECT_TRUE(resources.IsTemplateLoaded("UIPrefabs/BeginPanel"));  // the configuration still holds it

  // Disposing forgets the templates and unloads what nothing holds.
  controller->Dispose();
  EXPECT_FALSE(resources.IsTemplateLoaded("UIPrefabs/BeginPanel"));
  EXPECT_FALSE(resources.IsTemplateLoaded("UIPrefabs/StorePanel"));
  EXPECT_EQ(PoolTables(), (Names{"StorePanel-"}));  // the views stay
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

TEST_F(DocumentConfigTest, TemplateListConfiguration) {
  std::unique_ptr<OV_ViewConfig> config = OV_ViewConfig::Load("Configs/Views");
  ASSERT_NE(config, nullptr) << (log.Lines().empty() ? "" : log.Lines().back().message);
  controller = OV_Controller::InstantiateViewManager(config.get(), *canvas);
  EXPECT_TRUE(log.Contains("Init ViewConfig : Main", eng::ELogLevel::Info));
  EXPECT_EQ(ErrorsOf(log), (Names{"[Orvane] View数据出现重名数据：StorePanel"}));
  // The entry without a table took its template's name; both autoLoad entries name StorePanel, so
  // two hidden views of the first entry's template are made, the second single-use; the default
  // opens last.
  EXPECT_EQ(config->GameViewList[1].Table, "StorePanel");
  EXPECT_EQ(config->GetCacheTables(), (Names{"StorePanel", "StorePanel"}));
  EXPECT_EQ(PoolTables(), (Names{"StorePanel-", "StorePanel-(once)", "BeginPanel(once)"}));
  ASSERT_NE(controller->GetViewModule<DocPanel>("StorePanel"), nullptr);
  EXPECT_FALSE(controller->GetViewModule<DocPanel>("StorePanel")->IsActiveUIBinder);
  EXPECT_EQ(controller->GetViewModule<DocPanel>("StorePanel")->mAmount, nullptr);  // field pass skipped
}

TEST_F(DocumentConfigTest, BadDocumentsNameFileAndPlace) {
  struct Case {
    const char* path;
    bool folder;  // read as a resource-folder configuration
    Names errors;
  };
  const std::vector<Case> cases = {
      {"Configs/BadTypes", false,
       {"Configs/BadTypes.json: /ConfigName: expected a string, got a number",
        "Configs/BadTypes.json: /GameViewList/0/autoLoad: expected a boolean, got a string",
        "Configs/BadTypes.json: /GameViewList/1/View: no view template at 'UIPrefabs/Nope'",
        "Configs/BadTypes.json: /GameViewList/2/colour: unknown field"}},
      {"Configs/BadFolder", true,
       {"Configs/BadFolder.json: /type: expected \"OV_Resource_ViewConfig\", got \"OV_ViewConfig\"",
        "Configs/BadFolder.json: /persistenceList/1: expected a string, got a number"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    log.Clear();
    const bool loaded = c.folder ? OV_Resource_ViewConfig::Load(c.path) != nullptr : OV_ViewConfig::Load(c.path) != nullptr;
    EXPECT_FALSE(loaded);
    Names errors = ErrorsOf(log);
    // The store names files by their place below the data folder; compare from the resources path on.
    for (std::string& line : errors) line = line.substr(line.find("Configs/"));
    EXPECT_EQ(errors, c.errors);
  }
  log.Clear();
  EXPECT_EQ(OV_ViewConfig::Load("Configs/Absent"), nullptr);
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 1);  // the store's line naming the missing file
}

TEST_F(DocumentConfigTest, ProbingTemplates) {
  EXPECT_FALSE(templates.LoadTemplate("UIPrefabs/Nope"));  // missing: quiet
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_FALSE(templates.LoadTemplate("UIPrefabs/Broken"));  // malformed: the store's one line
  ASSERT_EQ(log.Count(eng::ELogLevel::Error), 1);
  EXPECT_NE(log.Lines()[0].message.find("UIPrefabs/Broken.json: /components/1/prioritylevel"), std::string::npos)
      << log.Lines()[0].message;
  const OV_Template decor = templates.LoadTemplate("UIPrefabs/Decor");
  EXPECT_TRUE(decor);
  EXPECT_EQ(decor.View(), nullptr);  // loads, but is no view template
}

// The edge cases, over code-built templates.
class CodeConfigTest : public ViewTest {
 public:
  CodeConfigTest() {
    for (const char* name : {"PanelA", "PanelsA", "Store", "Begin"}) AddModuleTemplate(name, {name});
  }
  Names PoolTables() const {
    Names tables;
    for (const OV_AbstractView* view : controller->ViewPool()) {
      tables.push_back(view->VIEWTABLE + (view->Owner().ActiveSelf() ? "" : "-") + (view->isOnce ? "(once)" : ""));
    }
    return tables;
  }
  std::unique_ptr<OV_Controller> controller;
};

TEST_F(CodeConfigTest, ResourceFolderCases) {
  struct Case {
    const char* name;
    std::string folder;
    std::string defaultView;
    Names persistent;
    Names opens;      // tables opened after initialisation
    Names pool;       // pool afterwards
    Names attempts;   // template paths the store was asked for
  };
  const std::vector<Case> cases = {
      {"the table is appended to a folder path without a separator", "UIPrefabs/Panel", "", {}, {"A"}, {"A(once)"},
       {"UIPrefabs/PanelA"}},
      {"an empty default opens nothing", "UIPrefabs/", "", {"Store"}, {}, {"Store-"}, {"UIPrefabs/Store"}},
      {"a persistent default reuses the view made at initialisation", "UIPrefabs/", "Store", {"Store"}, {}, {"Store"},
       {"UIPrefabs/Store"}},
      {"a table without a template is tried on every ask and never registered", "UIPrefabs/", "", {}, {"Nope", "Nope"}, {},
       {"UIPrefabs/Nope", "UIPrefabs/Nope"}},
      {"a loaded table is not loaded again", "UIPrefabs/", "", {}, {"Begin", "Begin"}, {"Begin(once)"}, {"UIPrefabs/Begin"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store.loadAttempts.clear();
    OV_Resource_ViewConfig config;
    config.ResourceViewPath = c.folder;
    config.DefaultView = c.defaultView;
    config.persistenceList = c.persistent;
    controller = OV_Controller::InstantiateViewManager(&config, *canvas);
    for (const std::string& table : c.opens) controller->OpenView(table);
    EXPECT_EQ(PoolTables(), c.pool);
    EXPECT_EQ(store.loadAttempts, c.attempts);
    controller->ClearAll();
    controller.reset();
    Frame();
  }
}

TEST_F(CodeConfigTest, ResourceFolderReusesPersistentViews) {
  OV_Resource_ViewConfig config;
  config.ResourceViewPath = "UIPrefabs/";
  config.persistenceList = {"Store"};
  controller = OV_Controller::InstantiateViewManager(&config, *canvas);
  OV_AbstractView* store1 = controller->OpenView("Store");
  controller->OpenView("Begin");
  controller->CloseAllView();
  EXPECT_EQ(controller->OpenView("Store"), store1);
  Frame();
  EXPECT_EQ(PoolTables(), (Names{"Store"}));
  controller->Dispose();
  EXPECT_FALSE(store.IsLoaded("UIPrefabs/Begin"));  // nothing holds it any more
  EXPECT_FALSE(store.IsLoaded("UIPrefabs/Store"));
  EXPECT_FALSE(config.ContainsKey("Nope"));
  EXPECT_TRUE(config.ContainsKey("Begin"));  // loads it again
}

TEST_F(CodeConfigTest, TemplateListCases) {
  const OV_Template a = OV_LoadTemplate("UIPrefabs/PanelA");
  const OV_Template b = OV_LoadTemplate("UIPrefabs/Store");
  OV_ViewConfig config;
  config.ConfigName = "Code";
  config.GameViewList = {OV_ViewInfo(a, "", true, false), OV_ViewInfo(b, "Shop", false, true), OV_ViewInfo(b, "PanelA", true, true),
                         OV_ViewInfo(static_cast<const OV_AbstractView*>(nullptr), "", false, false)};
  controller = OV_Controller::InstantiateViewManager(&config, *canvas);
  EXPECT_EQ(ErrorsOf(log), (Names{"[Orvane] View数据出现重名数据：PanelA",
                                  "[Orvane] OV_ViewConfig 'Code': an entry has neither a table nor a template; skipped"}));
  EXPECT_EQ(config.GetCacheTables(), (Names{"PanelA", "PanelA"}));
  EXPECT_EQ(PoolTables(), (Names{"PanelA-", "PanelA-(once)"}));
  EXPECT_TRUE(config.ContainsKey("Shop"));
  EXPECT_FALSE(config.ContainsKey("Store"));  // its table is Shop
  EXPECT_EQ(config.OnAddView("Nope"), nullptr);
  OV_AbstractView* shop = controller->OpenView("Shop");
  ASSERT_NE(shop, nullptr);
  EXPECT_TRUE(shop->isOnce);
  EXPECT_EQ(shop->Owner().Name(), "Shop");  // panels are named by their table
  EXPECT_EQ(config.GetDefaultViewTable(), "");
}

}  // namespace
}  // namespace uifwtest
