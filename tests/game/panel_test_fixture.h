// The game's panels in a headless World without the rest of the game: the game's component types, a
// resources store over an asset folder (the shipped one, or a folder a test assembles from shipped
// templates and stand-ins), the view framework's template store, the player data over an in-memory
// store, the persistent UI root "UIRoot" with its canvas "Canvas", and the game's view controller
// (UIManager with the game's UIConfig). Panels are opened by table name and pressed by child path
// ("BeginPanel/StartPanel/StartBtn"), with a real tap at the widget's screen centre.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "engine/assets/resources_store.h"
#include "engine/platform/headless/headless_driver.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/ui.h"
#include "game_types.h"
#include "game_flow/game_data.h"
#include "game_flow/game_resources.h"
#include "game_flow/level_info.h"
#include "game_flow/ui_manager.h"
#include "ui_framework/ov_controller.h"
#include "ui_framework/ov_resources_templates.h"
#include "world_fixture.h"

namespace gametest {

// The widget at rPath below the UI root "Canvas", or nullptr.
inline eng::SceneObject* FindWidget(eng::World& rWorld, std::string_view rPath) {
  eng::SceneObject* canvas = rWorld.FindObject("Canvas");
  return canvas == nullptr ? nullptr : canvas->Find(rPath);
}

// Taps the centre of the widget at rPath below "Canvas" as a player would (down in one frame, up in
// the next), after checking that the tap would land on that widget or inside it: a widget covered by
// another, collapsed or off screen fails here instead of silently missing.
inline ::testing::AssertionResult TapWidget(eng::World& rWorld, eng::HeadlessDriver& rDriver, std::string_view rPath) {
  eng::SceneObject* widget = FindWidget(rWorld, rPath);
  if (widget == nullptr) return ::testing::AssertionFailure() << "no widget at Canvas/" << rPath;
  if (!widget->ActiveInHierarchy()) return ::testing::AssertionFailure() << "Canvas/" << rPath << " is not active";
  const eng::UiRect* rect = eng::UiRect::Of(*widget);
  if (rect == nullptr) return ::testing::AssertionFailure() << "Canvas/" << rPath << " has no rect";
  eng::UiPointerSystem* pointers = eng::UiPointerSystem::Of(rWorld);
  if (pointers == nullptr) return ::testing::AssertionFailure() << "the World has no canvas";
  const glm::vec2 centre = rect->ScreenCenter();
  pointers->RefreshCanvases();
  const eng::SceneObject* hit = pointers->HitTest(centre);
  if (hit == nullptr || (hit != widget && !hit->IsDescendantOf(*widget))) {
    return ::testing::AssertionFailure() << "a tap at the centre of Canvas/" << rPath << " lands on "
                                         << (hit == nullptr ? std::string("nothing") : hit->Path());
  }
  rDriver.QueueTap(centre.x, rWorld.ScreenSize().y - centre.y);
  rDriver.Frames(2);
  return ::testing::AssertionSuccess();
}

// Whether a view of the table is in the controller's pool and open.
inline bool IsViewOpen(std::string_view rTable) {
  OV_Controller* controller = UIManager::IsInit() ? UIManager::Instance() : nullptr;
  if (controller == nullptr) return false;
  for (OV_AbstractView* view : controller->ViewPool()) {
    if (view->VIEWTABLE == rTable && view->isOpen) return true;
  }
  return false;
}

class PanelTest : public enginetest::WorldTest {
 protected:
  PanelTest() {
    gametest::RegisterGameTypes();
    GameData::Bind(&prefs);
    eng::SceneObject& uiRoot = world.CreateObject("UIRoot");
    canvasObject = &world.CreateObject("Canvas", &uiRoot);
    canvasObject->AddComponent<eng::UiCanvas>();
    UseAssets(TAILOR_ASSETS_DIR);
  }
  ~PanelTest() override {
    UIManager::Reset();
    OV_SetTemplateStore(nullptr);
    GameResources::Bind(nullptr);
    AllLevelsInfo::ForgetLoaded();
    GameData::Bind(nullptr);
    mTemplates.reset();
    mStore.reset();
    if (!mTempAssets.empty()) std::filesystem::remove_all(mTempAssets);
  }

  // Serves templates from rAssets from now on, with a fresh view controller.
  void UseAssets(const std::filesystem::path& rAssets) {
    UIManager::Reset();
    OV_SetTemplateStore(nullptr);
    mTemplates.reset();
    mStore = std::make_unique<eng::ResourcesStore>(world, rAssets);
    // The panels that show level-table rows (the gaming panel's outfit card) read them from here.
    GameResources::Bind(mStore.get());
    AllLevelsInfo::ForgetLoaded();
    mTemplates = std::make_unique<OV_ResourcesTemplates>(*mStore);
    OV_SetTemplateStore(mTemplates.get());
    UIManager::Init(*canvasObject, nullptr);
  }

  // An asset folder of the test's own: the shipped templates named in rShipped, copied as they are
  // with the templates they place and the sprites they show, stand-in documents by panel name, and
  // the shipped data tables (assets/Data) the panels read.
  std::filesystem::path AssembleAssets(std::initializer_list<const char*> rShipped,
                                       const std::map<std::string, std::string>& rStandIns) {
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(test.begin(), test.end(), '/', '_');  // parameterised names hold a '/'
    mTempAssets = std::filesystem::temp_directory_path() / ("tailor-panels-" + std::to_string(::getpid()) + "-" + test);
    std::filesystem::remove_all(mTempAssets);
    std::filesystem::create_directories(mTempAssets / "UIPrefabs");
    for (const char* name : rShipped) CopyShipped("UIPrefabs/" + std::string(name));
    for (const auto& [name, document] : rStandIns) {
      std::ofstream(mTempAssets / "UIPrefabs" / (name + ".json")) << document;
      // A stand-in may show shipped sprites and place shipped templates too (a broken one shows none).
      CopyNamedBy(nlohmann::json::parse(document, nullptr, false));
    }
    std::filesystem::copy(std::filesystem::path(TAILOR_ASSETS_DIR) / "Data", mTempAssets / "Data",
                          std::filesystem::copy_options::recursive);
    CopySkinContent();
    return mTempAssets;
  }

  // The skin table names each skin's icon and cover material (with the cover's texture): copied too,
  // so the shipped table loads in the test's folder as it does in the game.
  void CopySkinContent() {
    const nlohmann::json table = nlohmann::json::parse(std::ifstream(mTempAssets / "Data" / "SkinData.json"), nullptr, false);
    if (!table.is_object() || !table.contains("components")) return;
    std::vector<std::string> files;
    for (const auto& component : table["components"]) {
      for (const auto& skin : component.value("mSkinDatas", nlohmann::json::array())) {
        if (skin.contains("icon") && skin["icon"].is_string()) files.push_back(skin["icon"].get<std::string>() + ".png");
        if (!skin.contains("material") || !skin["material"].is_string()) continue;
        const std::string material = skin["material"].get<std::string>() + ".json";
        files.push_back(material);
        const nlohmann::json fields = nlohmann::json::parse(std::ifstream(std::filesystem::path(TAILOR_ASSETS_DIR) / material), nullptr, false);
        if (fields.is_object() && fields.contains("texture") && fields["texture"].is_string()) {
          files.push_back(fields["texture"].get<std::string>() + ".png");
        }
      }
    }
    for (const std::string& file : files) {
      const std::filesystem::path source = std::filesystem::path(TAILOR_ASSETS_DIR) / file;
      const std::filesystem::path target = mTempAssets / file;
      if (!std::filesystem::exists(source) || std::filesystem::exists(target)) continue;
      std::filesystem::create_directories(target.parent_path());
      std::filesystem::copy_file(source, target);
    }
  }

  // Copies the shipped template at resources path rPath, the templates it places and the sprites
  // it shows (with their slicing files) into mTempAssets.
  void CopyShipped(const std::string& rPath) {
    const std::filesystem::path to = mTempAssets / (rPath + ".json");
    if (std::filesystem::exists(to)) return;
    const std::filesystem::path from = std::filesystem::path(TAILOR_ASSETS_DIR) / (rPath + ".json");
    std::filesystem::create_directories(to.parent_path());
    std::filesystem::copy_file(from, to);
    CopyNamedBy(nlohmann::json::parse(std::ifstream(from)));
  }
  // Copies the shipped templates and sprites (with their slicing files) that rDocument names.
  void CopyNamedBy(const nlohmann::json& rDocument) {
    std::vector<std::string> placed;
    std::vector<std::string> sprites;
    CollectPlaced(rDocument, placed, sprites);
    for (const std::string& path : placed) CopyShipped(path);
    for (const std::string& sprite : sprites) {
      for (const char* extension : {".png", ".sprite.json"}) {
        const std::filesystem::path source = std::filesystem::path(TAILOR_ASSETS_DIR) / (sprite + extension);
        const std::filesystem::path target = mTempAssets / (sprite + extension);
        if (!std::filesystem::exists(source) || std::filesystem::exists(target)) continue;
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(source, target);
      }
    }
  }
  static void CollectPlaced(const nlohmann::json& rValue, std::vector<std::string>& rTemplates, std::vector<std::string>& rSprites) {
    if (rValue.is_object()) {
      if (auto it = rValue.find("template"); it != rValue.end() && it->is_string()) rTemplates.push_back(it->get<std::string>());
      if (auto it = rValue.find("sprite"); it != rValue.end() && it->is_string()) rSprites.push_back(it->get<std::string>());
      for (const auto& [key, value] : rValue.items()) CollectPlaced(value, rTemplates, rSprites);
    } else if (rValue.is_array()) {
      for (const auto& value : rValue) CollectPlaced(value, rTemplates, rSprites);
    }
  }

  OV_Controller& Controller() { return *UIManager::Instance(); }

  // Opens the panel as the game does (single instance, closing the others) and answers its module.
  template <class T>
  T* OpenPanel(std::string_view rTable) {
    if (Controller().OpenViewAndCloseOther(rTable, true) == nullptr) return nullptr;
    return Controller().GetViewModule<T>(rTable);
  }

  eng::SceneObject& Widget(std::string_view rPath) {
    eng::SceneObject* widget = FindWidget(world, rPath);
    if (widget == nullptr) throw std::runtime_error("no widget at Canvas/" + std::string(rPath));
    return *widget;
  }
  template <class T>
  T& WidgetComponent(std::string_view rPath) {
    T* component = Widget(rPath).GetComponent<T>();
    if (component == nullptr) throw std::runtime_error("Canvas/" + std::string(rPath) + " lacks the component");
    return *component;
  }

  ::testing::AssertionResult Tap(std::string_view rPath) { return TapWidget(world, driver, rPath); }

  // Runs whole frames until at least rSeconds of game time have passed.
  void RunSeconds(double rSeconds) {
    const double end = world.GetTime().time + rSeconds - 1e-9;
    while (world.GetTime().time < end) Frame();
  }

  eng::MemoryPrefsStore prefs;
  eng::SceneObject* canvasObject = nullptr;

 private:
  std::unique_ptr<eng::ResourcesStore> mStore;
  std::unique_ptr<OV_ResourcesTemplates> mTemplates;
  std::filesystem::path mTempAssets;
};

}  // namespace gametest
