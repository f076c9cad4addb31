// Internal to the assets module: builds detached object trees from parsed asset documents.
// An object is {"name", "active", "layer", "transform": {"pos", "rot" (Euler degrees), "scale"},
// registered extension keys, "components": [{"type", fields...}], "children": [objects]}; a template
// document is one object, a scene document is {"roots": [objects]}. The build runs in two passes:
// first every object and component is created, then the fields are read, so a reference may point
// anywhere in the document, before or after it. Nothing is attached to the World and no hook runs;
// on failure the reader holds the one error and everything built so far is freed.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/assets/field_reader.h"

namespace eng {
class SceneObject;
class World;
}  // namespace eng

namespace eng::document {

std::unique_ptr<SceneObject> BuildTemplate(World& rWorld, const Json& rDocument, FieldReader& rReader);
std::optional<std::vector<std::unique_ptr<SceneObject>>> BuildScene(World& rWorld, const Json& rDocument,
                                                                    FieldReader& rReader);

}  // namespace eng::document
