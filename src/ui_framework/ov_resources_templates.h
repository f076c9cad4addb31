// OV_ResourcesTemplates: the view framework's template store over the engine's resources store, the
// one the game sets at start-up (OV_SetTemplateStore). Templates are the store's template documents
// ("UIPrefabs/BeginPanel" -> assets/UIPrefabs/BeginPanel.json); a template's hold is its TemplateRef,
// so the store unloads it once no view information holds it and UnloadUnused runs. A path with no
// document is answered quietly with no template (configurations probe paths); every other failure
// is the store's one error line. Documents are the store's data tables.
// RegisterUiFrameworkComponents() registers the connector for asset documents; modules register
// with OV_RegisterModule<T>("Name"), which adds the two authored module fields, prioritylevel and
// IsActiveUIBinder. Both must run before templates that use them load. The resources store must
// outlive this adapter. Main thread only.
#pragma once

#include <string_view>

#include "engine/assets/component_registry.h"
#include "engine/assets/resources_store.h"
#include "ui_framework/ov_abstract_module.h"
#include "ui_framework/ov_templates.h"

class OV_ResourcesTemplates final : public OV_ITemplateStore {
 public:
  explicit OV_ResourcesTemplates(eng::ResourcesStore& rStore) : mStore(rStore) {}

  OV_Template LoadTemplate(std::string_view rPath) override;
  eng::SceneObject* Instantiate(const eng::SceneObject& rTemplate, eng::SceneObject& rParent) override;
  void UnloadUnused() override { mStore.UnloadUnused(); }
  std::optional<OV_Document> LoadDocument(std::string_view rPath) override;

 private:
  eng::ResourcesStore& mStore;
};

void RegisterUiFrameworkComponents();

template <class T>
eng::ComponentTypeBuilder<T> OV_RegisterModule(std::string_view rName) {
  static_assert(std::is_base_of_v<OV_AbstractModule, T>, "OV_RegisterModule registers modules");
  auto builder = eng::RegisterComponent<T>(rName);
  builder.Field("prioritylevel", &T::prioritylevel).Field("IsActiveUIBinder", &T::IsActiveUIBinder);
  return builder;
}
