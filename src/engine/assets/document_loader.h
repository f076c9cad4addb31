// Internal to the assets module: builds detached object trees from parsed asset documents.
// An object is {"name", "active", "layer" (0..31), "transform": {"pos", "rot" (Euler degrees), "scale"},
// registered extension keys, "components": [{"type", fields...}], "children": [objects]}; an object
// entry may instead place a template: {"template": path, "name", "active", "layer", "transform",
// extension keys, "override": [...], "children": [added objects]} (see assets.h). A template document
// is one object, a scene document is {"roots": [objects]}. Fields are read once the whole tree exists,
// so a reference may point anywhere in the document. Nothing is attached to the World and no hook
// runs; on failure the reader holds the one error and everything built so far is freed.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/assets/field_codec.h"
#include "engine/assets/field_reader.h"

namespace eng {
class SceneObject;
class World;
}  // namespace eng

namespace eng::document {

// rPlaced receives the templates the document places (each once), which its product should hold.
std::unique_ptr<SceneObject> BuildTemplate(World& rWorld, const Json& rDocument, FieldReader& rReader,
                                           std::vector<TemplateRef>& rPlaced);
std::optional<std::vector<std::unique_ptr<SceneObject>>> BuildScene(World& rWorld, const Json& rDocument,
                                                                    FieldReader& rReader, std::vector<TemplateRef>& rPlaced);

}  // namespace eng::document
