/*
 * Stands in for the game's asset loading and configuration so that view tests need no prefab
 * files. Loading a path builds one detached prototype and shares it; instantiating looks the
 * prototype up by address and runs its builder again on a new tree. The fixture hands its store to
 * the framework and listens to the trace for as long as it lives. Its template helpers register
 * builders that wire each view or module to the fixture's journal, where hook order can be read
 * back.
 */
#include "ov_test_support.h"

#include <fstream>

namespace uifwtest {

eng::SceneObject& Child(eng::World& rWorld, eng::SceneObject& rParent, const std::string& rName) {
  return rParent.AdoptChild(rWorld.CreateDetached(rName));
}

OV_Template CodeTemplateStore::LoadTemplate(std::string_view rPath) {
  // Noted before the lookups, so repeated loads and unknown paths are listed too.
  loadAttempts.emplace_back(rPath);
  for (const Prototype& prototype : mPrototypes) {
    if (prototype.path == rPath) return {prototype.root.get(), prototype.root};
  }
  const auto builder = mBuilders.find(rPath);
  if (builder == mBuilders.end()) return {};
  const std::string path(rPath);
  const size_t slash = path.rfind('/');
  // The root is named after the last path part: "UIPrefabs/Shop" gives "Shop", and a path without
  // a slash is used whole.
  auto root = mWorld.CreateDetached(slash == std::string::npos ? path : path.substr(slash + 1));
  builder->second(mWorld, *root);
  ++builtPrototypes[path];
  std::shared_ptr<const eng::SceneObject> shared(std::move(root));
  mPrototypes.push_back({path, shared});
  return {shared.get(), shared};
}

void CodeTemplateStore::UnloadUnused() {
  // A count of 1 is the store's own pointer; any other shared owner keeps the prototype loaded.
  std::erase_if(mPrototypes, [](const Prototype& rPrototype) { return rPrototype.root.use_count() == 1; });
  ++unloadCount;
}

bool CodeTemplateStore::IsLoaded(std::string_view rPath) const {
  for (const Prototype& prototype : mPrototypes) {
    if (prototype.path == rPath) return true;
  }
  return false;
}

eng::SceneObject* CodeTemplateStore::Instantiate(const eng::SceneObject& rTemplate, eng::SceneObject& rParent) {
  for (const Prototype& prototype : mPrototypes) {
    // Matched by address: a tree with the same name that is not a stored prototype falls through
    // to the error.
    if (prototype.root.get() != &rTemplate) continue;
    auto tree = mWorld.CreateDetached(rTemplate.Name());
    tree->SetActive(rTemplate.ActiveSelf());
    // The lookup needs no end check, since a prototype exists only for a registered path and
    // builders are never removed. The tree is filled while detached and attached only when
    // complete.
    mBuilders.find(prototype.path)->second(mWorld, *tree);
    return &mWorld.Attach(std::move(tree), &rParent);
  }
  eng::Log::Error("test store: '" + rTemplate.Name() + "' is not one of its templates");
  return nullptr;
}

std::optional<OV_Document> CodeTemplateStore::LoadDocument(std::string_view rPath) {
  const auto found = mDocuments.find(rPath);
  // A document added in memory wins over a file of the same path.
  if (found != mDocuments.end()) return OV_Document{found->second, std::string(rPath) + ".json"};
  const std::string file = std::string(TAILOR_TEST_DATA_DIR) + "/ui_framework/" + std::string(rPath) + ".json";
  std::ifstream stream(file);
  if (!stream) {
    eng::Log::Error(file + ": cannot be opened");
    return std::nullopt;
  }
  // With exceptions off, a syntax error comes back as a discarded value, which is tested below.
  nlohmann::json document = nlohmann::json::parse(stream, nullptr, false);
  if (document.is_discarded()) {
    eng::Log::Error(file + ": not valid JSON");
    return std::nullopt;
  }
  return OV_Document{document, std::string(rPath) + ".json"};
}

std::vector<std::string> TableConfig::GetCacheTables() {
  std::vector<std::string> tables;
  // Walks mOrder and not the map, so tables come in the order they were set, not alphabetically.
  for (const std::string& table : mOrder) {
    if (mTables.at(table).cache) tables.push_back(table);
  }
  return tables;
}

OV_IViewInfo* TableConfig::OnAddView(std::string_view rViewTable) {
  Note("config:add " + std::string(rViewTable));
  const auto found = mTables.find(rViewTable);
  if (found == mTables.end()) return nullptr;
  const OV_Template loaded = OV_LoadTemplate(found->second.templatePath);
  // Adding a table again overwrites its entry in place, and map entries do not move, so pointers
  // returned earlier stay valid.
  auto [info, added] = mInfos.insert_or_assign(std::string(rViewTable),
                                               OV_ViewInfo(loaded, std::string(rViewTable), found->second.cache, found->second.once));
  return &info->second;
}

ViewTest::ViewTest() {
  holder = &world.CreateObject("UI");
  world.MarkPersistent(*holder);
  canvas = &world.CreateObject("Canvas", holder);
  OV_SetTemplateStore(&store);
  mTraceToken = eng::Trace::AddListener(
      [this](std::string_view rEvent, const nlohmann::json& rFields) { traces.emplace_back(std::string(rEvent), rFields); });
}

ViewTest::~ViewTest() {
  // The listener captures this fixture, so it must go before the members it writes to.
  eng::Trace::RemoveListener(mTraceToken);
  OV_SetTemplateStore(nullptr);
}

void ViewTest::AddModuleTemplate(const std::string& rName, std::vector<std::string> rTags) {
  // The tags are captured by value because the builder runs later, at each load and instantiation,
  // when the parameter is gone.
  store.Add("UIPrefabs/" + rName, [this, rTags](eng::World& /*rWorld*/, eng::SceneObject& rRoot) {
    for (const std::string& tag : rTags) {
      RecordingModule& module = OV_AddModule<RecordingModule>(rRoot);
      module.journal = &journal;
      module.tag = tag;
    }
  });
}

void ViewTest::AddPlainTemplate(const std::string& rName) {
  store.Add("UIPrefabs/" + rName, [this, rName](eng::World& /*rWorld*/, eng::SceneObject& rRoot) {
    PlainView& view = rRoot.AddComponent<PlainView>();
    view.journal = &journal;
    view.tag = rName;
  });
}

std::vector<std::string> ViewTest::CanvasOrder() const {
  std::vector<std::string> names;
  // Reads the child's own flag, so a hidden parent does not mark it: an active A and a hidden B
  // give "A", "B-".
  for (const auto& child : canvas->Children()) names.push_back(child->Name() + (child->ActiveSelf() ? "" : "-"));
  return names;
}

std::vector<nlohmann::json> ViewTest::TraceOf(const std::string& rEvent) const {
  std::vector<nlohmann::json> events;
  for (const auto& [event, fields] : traces) {
    if (event == rEvent) events.push_back(fields);
  }
  return events;
}

}  // namespace uifwtest
