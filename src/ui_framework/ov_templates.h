// Where the view framework gets templates: one process-wide template store that loads a template
// object by resources path ("UIPrefabs/BeginPanel"), instantiates a template as the last child of a
// parent, releases templates nothing holds any more, and reads the JSON data assets of the
// asset-defined view configurations. The game sets the store once at start-up (OV_ResourcesTemplates
// over the engine's resources store); tests may set one that builds trees in code.
// A loaded template is an OV_Template: its root (a detached prototype that never runs hooks; read
// it, never change it) and a counted hold that keeps it loaded. Whoever keeps a template (a view
// information record) keeps the hold; once every hold is gone, UnloadUnused may drop it.
// Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace eng {
class SceneObject;
}
class OV_AbstractView;

struct OV_Template {
  const eng::SceneObject* root = nullptr;
  std::shared_ptr<const void> hold;

  // The view component on the root, or nullptr.
  const OV_AbstractView* View() const;
  explicit operator bool() const { return root != nullptr; }
};

struct OV_Document {
  nlohmann::json root;
  std::string file;  // how errors name it ("assets/Configs/Main.json")
};

class OV_ITemplateStore {
 public:
  virtual ~OV_ITemplateStore() = default;
  // The template at the path, or an empty one. A missing asset is an ordinary answer (no log line:
  // configurations probe paths); a malformed one logs an error naming the file and the place.
  virtual OV_Template LoadTemplate(std::string_view rPath) = 0;
  // A live copy of rTemplate as the last child of rParent, with its creation hooks run; nullptr after
  // an error line.
  virtual eng::SceneObject* Instantiate(const eng::SceneObject& rTemplate, eng::SceneObject& rParent) = 0;
  // Drops every template nothing holds any more.
  virtual void UnloadUnused() = 0;
  // The JSON document at the path, or none after an error line naming the file.
  virtual std::optional<OV_Document> LoadDocument(std::string_view rPath) = 0;
};

// The store stays owned by the caller and must outlive its use; nullptr removes it.
void OV_SetTemplateStore(OV_ITemplateStore* rStore);
OV_ITemplateStore* OV_GetTemplateStore();

// Each goes through the store; without a store they log an error and give nothing.
OV_Template OV_LoadTemplate(std::string_view rPath);
eng::SceneObject* OV_InstantiateTemplate(const eng::SceneObject& rTemplate, eng::SceneObject& rParent);
void OV_UnloadUnusedTemplates();
std::optional<OV_Document> OV_LoadDocument(std::string_view rPath);
