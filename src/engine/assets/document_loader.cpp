/*
 * Turns a parsed document into one detached tree or a list of them, in two passes by a
 * TreeBuilder: BuildObject creates the objects, then ReadFields fills them. Between the passes
 * SetDocument hands the roots to the FieldReader, which resolves reference paths against them. A
 * failure comes back as null or nullopt, with its message left in the reader.
 */
#include "engine/assets/document_loader.h"

#include "engine/assets/tree_builder.h"
#include "engine/scene_object.h"

namespace eng::document {

std::unique_ptr<SceneObject> BuildTemplate(World& rWorld, const Json& rDocument, FieldReader& rReader,
                                           std::vector<TemplateRef>& rPlaced) {
  TreeBuilder builder(rWorld, rReader);
  std::unique_ptr<SceneObject> root = builder.BuildObject(rDocument);
  if (root == nullptr) return nullptr;
  // Must come before ReadFields, because ResolvePath refuses references until a document is set.
  // The reader keeps raw pointers, so it can resolve paths only while this tree lives.
  rReader.SetDocument({root.get()}, true);
  if (!builder.ReadFields()) return nullptr;
  rPlaced = builder.TakePlaced();
  return root;
}

std::optional<std::vector<std::unique_ptr<SceneObject>>> BuildScene(World& rWorld, const Json& rDocument,
                                                                    FieldReader& rReader, std::vector<TemplateRef>& rPlaced) {
  if (!rDocument.is_object()) {
    rReader.Fail("expected a scene {\"roots\": [...]}, got " + std::string(JsonKindName(rDocument)));
    return std::nullopt;
  }
  for (const auto& [key, value] : rDocument.items()) {
    if (key != "roots") {
      auto scope = rReader.Enter(key);
      rReader.Fail("unknown key '" + key + "' of a scene (roots)");
      return std::nullopt;
    }
  }
  auto roots = rDocument.find("roots");
  if (roots == rDocument.end()) {
    rReader.Fail("a scene needs \"roots\"");
    return std::nullopt;
  }
  auto scope = rReader.Enter("roots");
  if (!roots->is_array()) {
    rReader.Fail("expected an array of objects, got " + std::string(JsonKindName(*roots)));
    return std::nullopt;
  }
  TreeBuilder builder(rWorld, rReader);
  std::vector<std::unique_ptr<SceneObject>> built;
  std::vector<SceneObject*> documentRoots;
  for (size_t i = 0; i < roots->size(); ++i) {
    auto itemScope = rReader.Enter(i);
    std::unique_ptr<SceneObject> root = builder.BuildObject((*roots)[i]);
    if (root == nullptr) return std::nullopt;
    // Taken before the move, which leaves root null; the object keeps its address inside built.
    documentRoots.push_back(root.get());
    built.push_back(std::move(root));
  }
  rReader.SetDocument(std::move(documentRoots), false);
  if (!builder.ReadFields()) return std::nullopt;
  rPlaced = builder.TakePlaced();
  return built;
}

}  // namespace eng::document
