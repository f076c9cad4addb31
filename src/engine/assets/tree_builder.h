// Internal to the assets module: builds the detached objects of one asset document (document_loader.h
// says what a document holds). Pass one creates every object and component, places the templates the
// document names (copies of their prototypes) and applies the overrides that need no references;
// pass two reads the fields of the document's own components and of its component overrides, once
// the whole tree exists, so a reference may point anywhere in the document, into placed templates
// too. Every failure is kept in the reader; whatever was built is owned by the returned pointers,
// so a failed build frees it all.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/field_codec.h"
#include "engine/assets/field_reader.h"

namespace eng {
class Component;
class ComponentType;
class SceneObject;
class World;
}  // namespace eng

namespace eng::document {

// Building recurses once per level of children; a bound keeps a hostile document from exhausting
// the stack. Real scenes and panels nest a dozen levels at most. Templates placed in a document count
// with their own depth.
constexpr int kMaxDepth = 128;

class TreeBuilder {
 public:
  TreeBuilder(World& rWorld, FieldReader& rReader) : mWorld(rWorld), mReader(rReader) {}

  // Pass one for the object entry rValue at depth rDepth (a document root is at depth 1): a plain
  // object or a template instance.
  std::unique_ptr<SceneObject> BuildObject(const Json& rValue, int rDepth = 1);
  // Pass two, once the reader knows the document's roots; then the whole-component checks.
  bool ReadFields();
  // The templates the document placed, each once.
  std::vector<TemplateRef> TakePlaced() { return std::move(mPlaced); }

 private:
  // A component whose fields are read in pass two; an override reads only the fields it names.
  struct Pending {
    Component* component;
    const ComponentType* type;
    const Json* value;
    std::vector<std::string> pointer;
    bool isOverride;
  };

  // The registered whole-component checks of the components this document wrote.
  bool RunChecks();

  // --- plain objects (tree_builder.cpp) ---
  bool CheckObjectKeys(const Json& rValue);
  bool ReadName(const Json& rValue, std::string& rName);
  // "active", "layer" and "transform" of rValue onto rObject; a transform changes only what it names.
  bool ReadObjectKeys(const Json& rValue, SceneObject& rObject);
  // The registered extension keys of rValue ("rect").
  bool ReadExtensions(const Json& rValue, SceneObject& rObject);
  bool BuildComponents(const Json& rValue, SceneObject& rObject);
  // The "children" array of rValue, if any, appended to rParent, whose depth is rDepth.
  bool AddChildren(const Json& rValue, SceneObject& rParent, int rDepth);

  // --- template instances (tree_builder_instances.cpp) ---
  std::unique_ptr<SceneObject> BuildInstance(const Json& rValue, int rDepth);
  bool CheckInstanceKeys(const Json& rValue);
  bool ApplyOverrides(const Json& rOverrides, SceneObject& rInstance, const std::string& rTemplate, int rDepth);
  bool ApplyOverride(const Json& rOverride, SceneObject& rInstance, const std::string& rTemplate, int rDepth);
  bool OverrideComponent(const Json& rOverride, SceneObject& rTarget);
  bool OverrideObject(const Json& rOverride, SceneObject& rTarget, int rTargetDepth);

  World& mWorld;
  FieldReader& mReader;
  std::vector<Pending> mPending;
  std::vector<TemplateRef> mPlaced;
};

}  // namespace eng::document
