/*
 * Keeps the process-wide store pointer and forwards template and document requests to it. Requests
 * that return something pass HaveStore first and give an empty result when no store is set.
 */
#include "ui_framework/ov_templates.h"

#include "engine/log.h"
#include "engine/scene_object.h"
#include "ui_framework/ov_abstract_view.h"

namespace {

// Returns a reference to the pointer so that OV_SetTemplateStore can assign through it; the local
// static is ready even for calls made during static initialisation.
OV_ITemplateStore*& Store() {
  static OV_ITemplateStore* store = nullptr;
  return store;
}

bool HaveStore(std::string_view rWhat, std::string_view rName) {
  if (Store() != nullptr) return true;
  eng::Log::Error("[Orvane] no template store is set; cannot " + std::string(rWhat) + " '" + std::string(rName) + "'");
  return false;
}

}  // namespace

const OV_AbstractView* OV_Template::View() const { return root == nullptr ? nullptr : root->GetComponent<OV_AbstractView>(); }

void OV_SetTemplateStore(OV_ITemplateStore* rStore) { Store() = rStore; }

OV_ITemplateStore* OV_GetTemplateStore() { return Store(); }

OV_Template OV_LoadTemplate(std::string_view rPath) {
  if (!HaveStore("load", rPath)) return {};
  return Store()->LoadTemplate(rPath);
}

eng::SceneObject* OV_InstantiateTemplate(const eng::SceneObject& rTemplate, eng::SceneObject& rParent) {
  if (!HaveStore("instantiate", rTemplate.Name())) return nullptr;
  return Store()->Instantiate(rTemplate, rParent);
}

void OV_UnloadUnusedTemplates() {
  // Without a store this does nothing and logs nothing, unlike the loading calls.
  if (Store() != nullptr) Store()->UnloadUnused();
}

std::optional<OV_Document> OV_LoadDocument(std::string_view rPath) {
  if (!HaveStore("load", rPath)) return std::nullopt;
  return Store()->LoadDocument(rPath);
}
