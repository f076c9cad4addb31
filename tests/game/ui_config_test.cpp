// The game's view configuration over the shipped panel templates: lazy loading, instance counts,
// dropping the template with the last instance, and panels whose template is missing or has no view.
#include <memory>

#include <gtest/gtest.h>

#include "engine/assets/resources_store.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/ui_canvas.h"
#include "game_types.h"
#include "game_flow/game_data.h"
#include "game_flow/ui_config.h"
#include "ui_framework/ov_controller.h"
#include "ui_framework/ov_resources_templates.h"
#include "world_fixture.h"

namespace {

class UIConfigTest : public enginetest::WorldTest {
 protected:
  UIConfigTest() {
    gametest::RegisterGameTypes();
    OV_SetTemplateStore(&templates);
    GameData::Bind(&prefs);
    auto& root = world.CreateObject("UIRoot");
    canvas = &world.CreateObject("Canvas", &root);
    canvas->AddComponent<eng::UiCanvas>();
    controller = OV_Controller::InstantiateViewManager(&config, *canvas);
  }
  ~UIConfigTest() override {
    controller.reset();
    OV_SetTemplateStore(nullptr);
    GameData::Bind(nullptr);
  }

  eng::MemoryPrefsStore prefs;
  eng::ResourcesStore store{world, TAILOR_ASSETS_DIR};
  OV_ResourcesTemplates templates{store};
  UIConfig config;
  eng::SceneObject* canvas = nullptr;
  std::unique_ptr<OV_Controller> controller;
};

TEST_F(UIConfigTest, KnowsEveryPanelAndCountsLiveInstances) {
  for (const char* table : {"BeginPanel", "GamingPanel", "GameCompletePanel", "GameFailPanel", "StorePanel",
                            "PrizePanel", "HomePanel", "SwitchMaskPanel"}) {
    EXPECT_TRUE(config.ContainsKey(table)) << table;
  }
  EXPECT_FALSE(config.ContainsKey("beginpanel"));
  EXPECT_TRUE(config.GetCacheTables().empty());
  EXPECT_TRUE(config.GetDefaultViewTable().empty());

  EXPECT_FALSE(config.IsLoaded("BeginPanel"));
  OV_AbstractView* first = controller->OpenViewAndCloseOther("BeginPanel", true);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isOnce);
  EXPECT_TRUE(config.IsLoaded("BeginPanel"));
  EXPECT_EQ(config.ReferenceCount("BeginPanel"), 1);
  EXPECT_EQ(controller->OpenView("BeginPanel", true), first);  // a single-instance open reuses it
  EXPECT_EQ(config.ReferenceCount("BeginPanel"), 1);

  controller->CloseView("BeginPanel");
  EXPECT_EQ(config.ReferenceCount("BeginPanel"), 0);
  EXPECT_FALSE(config.IsLoaded("BeginPanel"));  // the reference to the template is dropped
  Frame();
  EXPECT_EQ(controller->PoolSize(), 0);
  EXPECT_GE(store.UnloadUnused(), 1);  // nothing holds the template any more
  EXPECT_FALSE(store.IsTemplateLoaded("UIPrefabs/BeginPanel"));
  ASSERT_NE(controller->OpenView("BeginPanel", true), nullptr);  // loads it again
  EXPECT_EQ(config.ReferenceCount("BeginPanel"), 1);
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

TEST_F(UIConfigTest, APanelWithoutATemplateOpensNothingAndSaysWhy) {
  EXPECT_EQ(controller->OpenView("HomePanel", true), nullptr);
  EXPECT_TRUE(log.Contains("UIConfig: panel 'HomePanel' has no template at UIPrefabs/HomePanel", eng::ELogLevel::Error));
  EXPECT_EQ(controller->PoolSize(), 0);
  EXPECT_EQ(config.ReferenceCount("HomePanel"), 0);
  EXPECT_EQ(canvas->ChildCount(), 0);
}

TEST_F(UIConfigTest, ATemplateWithoutAViewOpensNothingAndSaysWhy) {
  // A panel name whose template is a plain widget tree: point the panel path at a test folder.
  eng::ResourcesStore testStore{world, std::string(TAILOR_TEST_DATA_DIR) + "/game"};
  OV_ResourcesTemplates testTemplates{testStore};
  OV_SetTemplateStore(&testTemplates);
  EXPECT_EQ(controller->OpenView("PrizePanel", true), nullptr);
  EXPECT_TRUE(log.Contains("UIConfig: the template UIPrefabs/PrizePanel has no view component", eng::ELogLevel::Error));
  EXPECT_EQ(controller->PoolSize(), 0);
  EXPECT_EQ(canvas->ChildCount(), 0);
  OV_SetTemplateStore(&templates);
}

}  // namespace
