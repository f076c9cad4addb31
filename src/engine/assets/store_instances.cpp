// The resources store's instances (templates and live objects cloned into the World) and scene documents.
#include "engine/assets/asset_files.h"
#include "engine/assets/document_loader.h"
#include "engine/assets/resources_store.h"
#include "engine/assets/tree_clone.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace eng {

namespace {

// A detached copy of the template's prototype, or nullptr after the error line.
std::unique_ptr<SceneObject> CloneTemplate(World& rWorld, const TemplateRef& rTemplate) {
  if (rTemplate == nullptr) {
    Log::Error("cannot instantiate an empty template handle");
    return nullptr;
  }
  std::string why;
  std::unique_ptr<SceneObject> copy = clone::CloneTree(rWorld, rTemplate->Prototype(), why);
  if (copy == nullptr) Log::Error("cannot instantiate template '" + rTemplate->Path() + "': " + why);
  return copy;
}

}  // namespace

// The copy stays detached and owned here until Attach takes it into the World, so the returned
// pointer does not own the object. It is nullptr when cloning failed, which CloneTemplate has
// already logged.
SceneObject* InstantiateTemplate(World& rWorld, const TemplateRef& rTemplate, SceneObject* rParent) {
  std::unique_ptr<SceneObject> copy = CloneTemplate(rWorld, rTemplate);
  if (copy == nullptr) return nullptr;
  return &rWorld.Attach(std::move(copy), rParent);
}

SceneObject* InstantiateTemplate(World& rWorld, const TemplateRef& rTemplate, const glm::vec3& rPosition,
                                 const glm::quat& rRotation) {
  std::unique_ptr<SceneObject> copy = CloneTemplate(rWorld, rTemplate);
  if (copy == nullptr) return nullptr;
  // A scene root's local values are its world values.
  copy->GetTransform().SetLocalPosition(rPosition);
  // Position and rotation are both set before Attach, so the object joins the World already in
  // place. The scale stays as the template has it.
  copy->GetTransform().SetLocalRotation(rRotation);
  return &rWorld.Attach(std::move(copy), nullptr);
}

SceneObject* ResourcesStore::Instantiate(const TemplateRef& rTemplate, SceneObject* rParent) {
  return InstantiateTemplate(mWorld, rTemplate, rParent);
}

SceneObject* ResourcesStore::Instantiate(const TemplateRef& rTemplate, const glm::vec3& rPosition, const glm::quat& rRotation) {
  return InstantiateTemplate(mWorld, rTemplate, rPosition, rRotation);
}

// Copies a live object with its subtree, by the same CloneTree that copies prototypes. A failure
// is logged with the original attached to the log entry, and nothing reaches the World.
SceneObject* ResourcesStore::Instantiate(const SceneObject& rOriginal, SceneObject* rParent) {
  std::string why;
  std::unique_ptr<SceneObject> copy = clone::CloneTree(mWorld, rOriginal, why);
  if (copy == nullptr) {
    Log::Error("cannot copy '" + rOriginal.Path() + "': " + why, &rOriginal);
    return nullptr;
  }
  return &mWorld.Attach(std::move(copy), rParent);
}

// --- scenes ---

// A scene's parsed text, kept so that loading the scene again reads nothing, with the templates it
// places (held, so they stay loaded with it).
struct ResourcesStore::SceneDocument {
  Json root;
  std::vector<TemplateRef> placed;
};

// Returns the scene's roots without attaching them. Each failure is logged or reported here before
// nullopt is returned, so the caller need not report it again.
std::optional<std::vector<std::unique_ptr<SceneObject>>> ResourcesStore::BuildSceneDocument(World& rWorld, std::string_view rPath) {
  const std::string path(rPath);
  // The scope covers the whole build and is told of success only at the end; every early return
  // leaves it without that call.
  BuildScope scope(*this);
  FieldReader reader(assetfiles::DisplayName(mRoot, rPath, ".json"), this);
  std::shared_ptr<const SceneDocument> cached;
  std::optional<Json> parsed;
  if (auto it = mSceneDocuments.find(path); it != mSceneDocuments.end()) {
    // Sharing ownership keeps the document alive for this build even if its cache entry goes away
    // meanwhile.
    cached = it->second;
  } else {
    std::string why;
    const std::optional<std::filesystem::path> file = assetfiles::FileOf(mRoot, rPath, ".json", why);
    if (!file) {
      Log::Error(why);
      return std::nullopt;
    }
    parsed = ParseDocument(*file, reader);
    if (!parsed) {
      Report(*reader.Error());
      return std::nullopt;
    }
  }
  std::vector<TemplateRef> placed;
  // When nothing is cached, parsed holds a value, because both failures above have returned. One
  // of the two sources is therefore always there.
  auto roots = document::BuildScene(rWorld, cached != nullptr ? cached->root : *parsed, reader, placed);
  if (!roots) {
    Report(*reader.Error());
    return std::nullopt;
  }
  if (cached == nullptr) {
    // The document is kept only after a successful build, so a broken scene is read afresh next
    // time. The parsed text is moved out here, after its last use. On a build from the cache the
    // new placed list is dropped, as the kept document holds the handles of its first build.
    mSceneDocuments.emplace(path, std::make_shared<const SceneDocument>(SceneDocument{std::move(*parsed), std::move(placed)}));
    NoteAdded(ECache::Scene, path);
  }
  scope.Succeeded();
  return roots;
}

}  // namespace eng
