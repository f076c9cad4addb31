#include "ui_framework/ov_resources_templates.h"

#include <filesystem>
#include <system_error>

#include "engine/scene_object.h"
#include "ui_framework/ov_module_connector.h"

OV_Template OV_ResourcesTemplates::LoadTemplate(std::string_view rPath) {
  // Only the quiet "no such document" answer is decided here; whether the path is allowed, and
  // everything about a document that exists, is the resources store's to judge and report.
  std::error_code error;
  const std::filesystem::path file = mStore.Root() / (std::string(rPath) + ".json");
  if (!std::filesystem::exists(file, error)) return {};
  eng::TemplateRef loaded = mStore.LoadTemplate(rPath);
  if (loaded == nullptr) return {};
  const eng::SceneObject* root = &loaded->Prototype();
  return {root, std::move(loaded)};
}

eng::SceneObject* OV_ResourcesTemplates::Instantiate(const eng::SceneObject& rTemplate, eng::SceneObject& rParent) {
  return mStore.Instantiate(rTemplate, &rParent);
}

std::optional<OV_Document> OV_ResourcesTemplates::LoadDocument(std::string_view rPath) {
  const eng::TableRef table = mStore.LoadTable(rPath);
  if (table == nullptr) return std::nullopt;
  return OV_Document{table->Root(), table->File()};
}

void RegisterUiFrameworkComponents() { eng::RegisterComponent<OV_ModuleConnector>("OV_ModuleConnector"); }
