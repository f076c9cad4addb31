// Test support for the view framework: a headless world with the game's UI root (a persistent
// holder "UI" and the canvas node "Canvas"), a template store whose templates are built in code, a
// configuration over a table of template paths, and views and modules that record their hooks.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene_object.h"
#include "engine/trace.h"
#include "ui_framework/ov_framework.h"
#include "world_fixture.h"

namespace uifwtest {

using Journal = std::vector<std::string>;

// Templates built by code: a builder fills a fresh root; the prototype and every instance are built
// by the same builder. Documents come from a map, or from tests/data/ui_framework/<path>.json.
class CodeTemplateStore final : public OV_ITemplateStore {
 public:
  using Builder = std::function<void(eng::World& rWorld, eng::SceneObject& rRoot)>;

  explicit CodeTemplateStore(eng::World& rWorld) : mWorld(rWorld) {}

  void Add(std::string rPath, Builder rBuilder) { mBuilders[std::move(rPath)] = std::move(rBuilder); }
  void AddDocument(std::string rPath, nlohmann::json rDocument) { mDocuments[std::move(rPath)] = std::move(rDocument); }

  OV_Template LoadTemplate(std::string_view rPath) override;
  eng::SceneObject* Instantiate(const eng::SceneObject& rTemplate, eng::SceneObject& rParent) override;
  // Drops the prototypes nothing else holds.
  void UnloadUnused() override;
  std::optional<OV_Document> LoadDocument(std::string_view rPath) override;
  bool IsLoaded(std::string_view rPath) const;

  std::vector<std::string> loadAttempts;  // every LoadTemplate path, in order
  std::map<std::string, int> builtPrototypes;
  int unloadCount = 0;

 private:
  struct Prototype {
    std::string path;
    std::shared_ptr<const eng::SceneObject> root;
  };
  eng::World& mWorld;
  std::map<std::string, Builder, std::less<>> mBuilders;
  std::map<std::string, nlohmann::json, std::less<>> mDocuments;
  std::vector<Prototype> mPrototypes;
};

// A configuration over a table of tables; it journals every hook.
class TableConfig final : public OV_IViewConfig {
 public:
  struct Table {
    std::string templatePath;
    bool once = false;
    bool cache = false;
  };

  explicit TableConfig(Journal* rJournal = nullptr) : mJournal(rJournal) {}

  void Set(const std::string& rTable, Table rEntry) {
    mTables[rTable] = std::move(rEntry);
    mOrder.push_back(rTable);
  }
  std::string defaultTable;

  void OnInit() override { Note("config:init"); }
  std::string GetDefaultViewTable() override { return defaultTable; }
  bool ContainsKey(std::string_view rViewTable) override { return mTables.find(rViewTable) != mTables.end(); }
  std::vector<std::string> GetCacheTables() override;
  OV_IViewInfo* OnAddView(std::string_view rViewTable) override;
  void OnRemoveView(std::string_view rViewTable) override { Note("config:remove " + std::string(rViewTable)); }
  void OnDispose() override { Note("config:dispose"); }

 private:
  void Note(const std::string& rLine) {
    if (mJournal != nullptr) mJournal->push_back(rLine);
  }
  Journal* mJournal;
  std::map<std::string, Table, std::less<>> mTables;
  std::vector<std::string> mOrder;
  std::map<std::string, OV_ViewInfo, std::less<>> mInfos;
};

// A module that journals its hooks as "<tag>:<hook>" and runs optional actions inside them.
class RecordingModule : public OV_AbstractModule {
 public:
  Journal* journal = nullptr;
  std::string tag;
  std::function<void(RecordingModule&, const OV_ViewValues&)> onOpen;
  std::function<void(RecordingModule&)> onClose;
  std::function<void(RecordingModule&)> onInit;
  OV_ViewValues lastValues;

 protected:
  void OnInitView() override {
    Note("init");
    if (onInit) onInit(*this);
  }
  void OnOpenView(const OV_ViewValues& rParameters) override {
    lastValues = rParameters;
    Note("open");
    if (onOpen) onOpen(*this, rParameters);
  }
  void OnCloseView() override {
    Note("close");
    if (onClose) onClose(*this);
  }
  void OnDestroyView() override { Note("destroy"); }

 private:
  void Note(const std::string& rHook) {
    if (journal != nullptr) journal->push_back(tag + ":" + rHook);
  }
};

// A second module class, for lookups by exact class.
class OtherModule final : public RecordingModule {};

// A view that is not a connector; it journals its hooks as "<tag>:<hook>".
class PlainView final : public OV_AbstractView {
 public:
  Journal* journal = nullptr;
  std::string tag = "view";
  std::function<void(PlainView&)> onOpen;

 protected:
  void OnInitView() override { Note("init"); }
  void OnOpenView(const std::vector<OV_ViewData>& rValues) override {
    Note("open/" + std::to_string(rValues.size()));
    if (onOpen) onOpen(*this);
  }
  void OnCloseView() override { Note("close"); }
  void OnDestroyView() override { Note("destroy"); }

 private:
  void Note(const std::string& rHook) {
    if (journal != nullptr) journal->push_back(tag + ":" + rHook);
  }
};

// The world, the UI root and a code template store set as the framework's store.
class ViewTest : public enginetest::WorldTest {
 public:
  ViewTest();
  ~ViewTest() override;

  // Registers a template whose root holds a connector and one recording module per tag (priority 1,
  // in order) at "UIPrefabs/<name>".
  void AddModuleTemplate(const std::string& rName, std::vector<std::string> rTags);
  // Registers a template whose root holds a PlainView tagged rName.
  void AddPlainTemplate(const std::string& rName);
  // The names of the canvas's children in sibling order, "-" after a hidden one's name.
  std::vector<std::string> CanvasOrder() const;
  // The trace events of one kind, as their field objects.
  std::vector<nlohmann::json> TraceOf(const std::string& rEvent) const;

  eng::SceneObject* holder = nullptr;
  eng::SceneObject* canvas = nullptr;
  CodeTemplateStore store{world};
  Journal journal;
  std::vector<std::pair<std::string, nlohmann::json>> traces;

 private:
  int mTraceToken = 0;
};

// A child created under rParent (live or detached).
eng::SceneObject& Child(eng::World& rWorld, eng::SceneObject& rParent, const std::string& rName);

}  // namespace uifwtest
