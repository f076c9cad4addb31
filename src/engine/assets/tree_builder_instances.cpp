// Template instances inside a document: an object entry that names a template places a copy of the
// template's prototype (its internal references already re-pointed to the copy) and changes what the
// entry names: the copy's root (name, active, layer, transform, extension keys such as a rect), objects
// and component fields below it by path ("override"), and added children. Component overrides are
// read in pass two with the rest of the document's fields, so their references resolve in this
// document: by path from its root, or relative to the overridden object ("../Body").
#include <algorithm>
#include <array>
#include <string_view>
#include <typeindex>

#include "engine/assets/component_registry.h"
#include "engine/assets/resources_store.h"
#include "engine/assets/tree_builder.h"
#include "engine/assets/tree_clone.h"
#include "engine/scene_object.h"

namespace eng::document {
namespace {

// Places a copy of a template where a document entry names one, then changes the copy.
// BuildInstance loads the template, checks the depth, clones the prototype and applies the root's
// keys, the overrides and the added children, in that order. Object overrides take effect at once,
// while component overrides only join the builder's pending list, which ReadFields works through
// after the tree is complete. Failures go to the shared reader and give up the instance.
constexpr std::array<std::string_view, 7> kInstanceKeys = {"template", "name", "active", "layer", "transform", "override", "children"};
// There is no "name" here, so only the copy's root can be renamed; objects below it keep the names
// that override paths rely on.
constexpr std::array<std::string_view, 5> kObjectOverrideKeys = {"path", "active", "layer", "transform", "children"};

bool IsOneOf(std::string_view rKey, std::span<const std::string_view> rKeys) {
  return std::find(rKeys.begin(), rKeys.end(), rKey) != rKeys.end();
}

// Levels of the tree below and including rNode.
int Height(const SceneObject& rNode) {
  int below = 0;
  // A node without children has height 1; a root with a child and a grandchild has height 3.
  for (const auto& child : rNode.Children()) below = std::max(below, Height(*child));
  return below + 1;
}

// How many levels rNode lies below rTop (0 for rTop itself).
int LevelsBelow(const SceneObject& rNode, const SceneObject& rTop) {
  int levels = 0;
  // The null test ends the walk at the tree's root if rTop is not an ancestor of rNode.
  for (const SceneObject* node = &rNode; node != &rTop && node != nullptr; node = node->Parent()) ++levels;
  return levels;
}

}  // namespace

std::unique_ptr<SceneObject> TreeBuilder::BuildInstance(const Json& rValue, int rDepth) {
  if (!CheckInstanceKeys(rValue)) return nullptr;
  std::string path;
  TemplateRef placed;
  {
    // The block closes this scope before the other keys are read, so their errors do not appear
    // under "template".
    auto scope = mReader.Enter("template");
    const Json& name = rValue.at("template");
    if (!name.is_string()) {
      mReader.Fail("expected the resources path of a template, got " + std::string(JsonKindName(name)));
      return nullptr;
    }
    path = name.get<std::string>();
    if (mReader.Store() == nullptr) {
      mReader.Fail("templates cannot be placed here");
      return nullptr;
    }
    if (!mReader.Store()->LoadTemplateForInstance(path, placed, mReader)) return nullptr;
    const int height = Height(placed->Prototype());
    // The template's root takes the entry's own level, hence the minus one. At depth 120 a
    // template of height 9 reaches level 128 and fits; one of height 10 would reach 129 and fails.
    // Testing the prototype first avoids cloning a tree that is then thrown away.
    if (rDepth + height - 1 > kMaxDepth) {
      mReader.Fail("objects nest deeper than " + std::to_string(kMaxDepth) + " levels: template " + Quoted(path) + " adds " +
                   std::to_string(height) + " here, at level " + std::to_string(rDepth));
      return nullptr;
    }
  }
  std::string why;
  std::unique_ptr<SceneObject> instance = clone::CloneTree(mWorld, placed->Prototype(), why);
  if (instance == nullptr) {
    auto scope = mReader.Enter("template");
    mReader.Fail("cannot place template " + Quoted(path) + ": " + why);
    return nullptr;
  }
  // Several instances of one template add its handle once. The handle may be moved from here on,
  // so nothing below uses it; messages use the path string.
  if (std::find(mPlaced.begin(), mPlaced.end(), placed) == mPlaced.end()) mPlaced.push_back(std::move(placed));
  if (rValue.contains("name")) {
    std::string name;
    if (!ReadName(rValue, name)) return nullptr;
    instance->SetName(std::move(name));
  }
  // The copy's root already has the template's values, and only the keys in the entry replace
  // them.
  if (!ReadObjectKeys(rValue, *instance) || !ReadExtensions(rValue, *instance)) return nullptr;
  if (auto overrides = rValue.find("override"); overrides != rValue.end()) {
    auto scope = mReader.Enter("override");
    if (!ApplyOverrides(*overrides, *instance, path, rDepth)) return nullptr;
  }
  // Added children come after the overrides, so an override's path cannot reach the entry's own
  // "children"; those are written out in full anyway.
  if (!AddChildren(rValue, *instance, rDepth)) return nullptr;
  return instance;
}

bool TreeBuilder::CheckInstanceKeys(const Json& rValue) {
  for (const auto& [key, value] : rValue.items()) {
    if (IsOneOf(key, kInstanceKeys) || FindObjectExtension(key) != nullptr) continue;
    auto scope = mReader.Enter(key);
    // This key is valid on a plain object, so it gets a message that points to the right way.
    if (key == "components") {
      return mReader.Fail("a template instance has its template's components; change their fields with \"override\"");
    }
    return mReader.Fail("unknown key '" + key + "' of a template instance (template, name, active, layer, transform, override, children)");
  }
  return true;
}

// Applies the entries in array order. A later one can therefore name an object that an earlier one
// added through its "children".
bool TreeBuilder::ApplyOverrides(const Json& rOverrides, SceneObject& rInstance, const std::string& rTemplate, int rDepth) {
  if (!rOverrides.is_array()) return mReader.Fail("expected an array of overrides, got " + std::string(JsonKindName(rOverrides)));
  for (size_t i = 0; i < rOverrides.size(); ++i) {
    auto scope = mReader.Enter(i);
    if (!ApplyOverride(rOverrides[i], rInstance, rTemplate, rDepth)) return false;
  }
  return true;
}

bool TreeBuilder::ApplyOverride(const Json& rOverride, SceneObject& rInstance, const std::string& rTemplate, int rDepth) {
  if (!rOverride.is_object()) {
    return mReader.Fail("expected an override {\"path\", \"component\", fields...}, got " + std::string(JsonKindName(rOverride)));
  }
  // Without a "path" the override applies to the instance's root.
  SceneObject* target = &rInstance;
  if (auto path = rOverride.find("path"); path != rOverride.end()) {
    auto scope = mReader.Enter("path");
    std::string written;
    if (!codec::ReadString(*path, written, mReader)) return false;
    target = rInstance.Find(written);
    if (target == nullptr) {
      return mReader.Fail("no object " + Quoted(written) + " in this instance of template " + Quoted(rTemplate));
    }
  }
  // Counts whether anything besides the path is given. An empty override (0 keys) and one with
  // only a "path" (1 key) both fail; a "path" with a "layer" has 2 and goes on.
  if (rOverride.size() == (rOverride.contains("path") ? 1u : 0u)) {
    return mReader.Fail("an override changes nothing: give a \"component\" and its fields, or object keys");
  }
  // With a "component" the other keys are taken as that component's fields, so one entry cannot
  // change both an object and a component.
  if (rOverride.contains("component")) return OverrideComponent(rOverride, *target);
  // With the instance at level 4 and the target two levels below it, the target is at level 6 and
  // children added to it are built at level 7.
  return OverrideObject(rOverride, *target, rDepth + LevelsBelow(*target, rInstance));
}

bool TreeBuilder::OverrideComponent(const Json& rOverride, SceneObject& rTarget) {
  // Taken before the "component" scope opens, so errors in pass two point into the override entry
  // itself.
  const std::vector<std::string> pointer = mReader.PointerTokens();
  auto scope = mReader.Enter("component");
  const Json& typeName = rOverride.at("component");
  if (!typeName.is_string()) return mReader.Fail("expected a component type name, got " + std::string(JsonKindName(typeName)));
  const std::string& name = typeName.get_ref<const std::string&>();
  const ComponentType* type = FindComponentType(name);
  if (type == nullptr) return mReader.Fail("unknown component type " + Quoted(name));
  Component* found = nullptr;
  int count = 0;
  for (const auto& component : rTarget.Components()) {
    const Component& instance = *component;
    // Compares the exact dynamic type, so a component of a class derived from the named one does
    // not match.
    if (std::type_index(typeid(instance)) != type->Type()) continue;
    if (found == nullptr) found = component.get();
    ++count;
  }
  if (found == nullptr) return mReader.Fail("object " + Quoted(rTarget.Path()) + " has no component " + Quoted(name));
  // Counting goes on past the first match so that an ambiguous override fails instead of changing
  // whichever component comes first.
  if (count > 1) {
    return mReader.Fail("object " + Quoted(rTarget.Path()) + " has " + std::to_string(count) + " components " + Quoted(name) +
                        "; an override cannot tell them apart");
  }
  // The component exists already, but its fields wait for pass two, when references can reach the
  // whole document. The entry keeps a pointer to the JSON, which must outlive ReadFields.
  mPending.push_back({found, type, &rOverride, pointer, true});
  return true;
}

// All keys are checked before the first change. The work is then left to the functions that serve
// plain objects, so the same value rules and depth limit hold here.
bool TreeBuilder::OverrideObject(const Json& rOverride, SceneObject& rTarget, int rTargetDepth) {
  for (const auto& [key, value] : rOverride.items()) {
    if (IsOneOf(key, kObjectOverrideKeys) || FindObjectExtension(key) != nullptr) continue;
    auto scope = mReader.Enter(key);
    return mReader.Fail("unknown key '" + key + "' of an object override (path, active, layer, transform, children or an object " +
                        "extension); to change a component's fields, name its \"component\"");
  }
  return ReadObjectKeys(rOverride, rTarget) && ReadExtensions(rOverride, rTarget) && AddChildren(rOverride, rTarget, rTargetDepth);
}

}  // namespace eng::document
