// The plain objects of a document and the field pass (template instances: tree_builder_instances.cpp).
#include "engine/assets/tree_builder.h"

#include <memory>
#include <string_view>
#include <unordered_map>

#include "engine/assets/component_registry.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace eng::document {
namespace {

// Layer masks are 32 bits wide; an object on any other layer could never be hit or filtered.
constexpr long long kLastLayer = 31;

// Keys that are absent leave their part of the transform alone, which lets an override move an
// object without touching its scale. Values are applied as they are read, so a failure can leave
// earlier ones set; the callers give up the whole build then.
bool ReadTransform(const Json& rValue, Transform& rTransform, FieldReader& rReader) {
  if (!rValue.is_object()) return rReader.Fail("expected an object {\"pos\", \"rot\", \"scale\"}, got " + std::string(JsonKindName(rValue)));
  for (const auto& [key, value] : rValue.items()) {
    auto scope = rReader.Enter(key);
    glm::vec3 vector{0.0f};
    // The key is tested before its value is read, so a misspelt key is reported as unknown and not
    // as a bad vector.
    if (key != "pos" && key != "rot" && key != "scale") {
      return rReader.Fail("unknown key '" + key + "' of a transform (pos, rot, scale)");
    }
    if (!FieldCodec<glm::vec3>::Read(value, vector, rReader)) return false;
    if (key == "pos") {
      rTransform.SetLocalPosition(vector);
    } else if (key == "rot") {
      rTransform.SetLocalEulerAngles(vector);
    } else {
      rTransform.SetLocalScale(vector);
    }
  }
  return true;
}

}  // namespace

// Recurses through AddChildren, which passes the depth plus one. With a root at 1, level 128 is
// still built and level 129 fails. On failure the reason is in the reader and the partly built
// object is freed on return.
std::unique_ptr<SceneObject> TreeBuilder::BuildObject(const Json& rValue, int rDepth) {
  if (rDepth > kMaxDepth) {
    mReader.Fail("objects nest deeper than " + std::to_string(kMaxDepth) + " levels");
    return nullptr;
  }
  if (!rValue.is_object()) {
    mReader.Fail("expected an object, got " + std::string(JsonKindName(rValue)));
    return nullptr;
  }
  // The mere presence of the key decides, before the key check, because an instance allows other
  // keys than a plain object: "override" but not "components".
  if (rValue.contains("template")) return BuildInstance(rValue, rDepth);
  if (!CheckObjectKeys(rValue)) return nullptr;
  std::string name;
  if (!ReadName(rValue, name)) return nullptr;
  std::unique_ptr<SceneObject> object = mWorld.CreateDetached(std::move(name));
  if (!ReadObjectKeys(rValue, *object) || !ReadExtensions(rValue, *object) || !BuildComponents(rValue, *object) ||
      !AddChildren(rValue, *object, rDepth)) {
    return nullptr;
  }
  return object;
}

// Runs over the entries in the order pass one queued them, so when two entries set the same field
// of a component the later one wins. The entries hold raw pointers to components and JSON values:
// call this only after every root was built, while both the trees and the document are alive.
bool TreeBuilder::ReadFields() {
  static constexpr std::string_view kOverrideKeys[] = {"path", "component"};
  const std::vector<std::string> outside = mReader.PointerTokens();
  for (const Pending& pending : mPending) {
    // Pass one's scopes are long closed, so the stored pointer is put back to make an error name
    // the right place in the document.
    mReader.SetPointerTokens(pending.pointer);
    // The owning object becomes the base from which relative references such as "../Body" are
    // followed.
    mReader.SetBase(&pending.component->Owner());
    const std::string owner = "component type '" + pending.type->Name() + "'";
    const FieldTable& fields = pending.type->Fields();
    void* target = static_cast<void*>(pending.component);
    // An override reads only the fields it names and leaves the rest as the template set them. The
    // keys handed along, "path" and "component" or "type", belong to the entry and are not fields.
    const bool read = pending.isOverride ? fields.ReadGiven(target, *pending.value, owner, kOverrideKeys, mReader)
                                         : fields.ReadAll(target, *pending.value, owner, "type", mReader);
    if (!read) return false;
  }
  // The checks wait until every entry is read, so they see final values. The base and pointer are
  // reset only on success.
  if (!RunChecks()) return false;
  mReader.SetBase(nullptr);
  mReader.SetPointerTokens(outside);
  return true;
}

bool TreeBuilder::RunChecks() {
  // A component changed by several entries (its own, then overrides) is checked once, at the last
  // one, when it holds everything this document gives it.
  std::unordered_map<const Component*, size_t> last;
  // Later indexes overwrite earlier ones. With entries for A, B, A this leaves A at 2 and B at 1,
  // so the loop below skips index 0 and checks B, then A.
  for (size_t i = 0; i < mPending.size(); ++i) last[mPending[i].component] = i;
  std::unordered_map<const ComponentType*, std::shared_ptr<void>> memos;
  for (size_t i = 0; i < mPending.size(); ++i) {
    const Pending& pending = mPending[i];
    const ComponentCheck& check = pending.type->Fields().Check();
    if (!check || last[pending.component] != i) continue;
    mReader.SetPointerTokens(pending.pointer);
    mReader.SetBase(&pending.component->Owner());
    // The memo slot starts empty and is shared by all checks of one component type in this run, so
    // a check can carry data from one component to the next.
    if (!check(static_cast<const void*>(pending.component), *pending.value, mReader, memos[pending.type])) return false;
  }
  return true;
}

// Runs before the object is created. Extension keys pass here because ReadExtensions handles them
// later.
bool TreeBuilder::CheckObjectKeys(const Json& rValue) {
  for (const auto& [key, value] : rValue.items()) {
    if (key == "override") {
      auto scope = mReader.Enter(key);
      return mReader.Fail("only a template instance takes \"override\"; name its \"template\"");
    }
    if (!IsObjectKey(key) && FindObjectExtension(key) == nullptr) {
      auto scope = mReader.Enter(key);
      return mReader.Fail("unknown key '" + key + "' of an object");
    }
  }
  return true;
}

// Also used to rename a template's copy, so both kinds of object follow the same naming rules.
// BuildInstance calls it only when the key is present, since a copy already has a name.
bool TreeBuilder::ReadName(const Json& rValue, std::string& rName) {
  auto it = rValue.find("name");
  if (it == rValue.end()) return mReader.Fail("an object needs a \"name\"");
  auto scope = mReader.Enter("name");
  if (!codec::ReadString(*it, rName, mReader)) return false;
  if (rName.empty()) return mReader.Fail("an object's name cannot be empty");
  // References and lookups walk names separated by '/', and relative references climb with "..".
  if (rName.find('/') != std::string::npos) return mReader.Fail("an object's name cannot contain '/'");
  if (rName == "." || rName == "..") return mReader.Fail("an object cannot be called '.' or '..': references walk the tree with them");
  return true;
}

// Shared by plain objects, template instances and object overrides. An absent key keeps the
// object's current value, which for a copy is the template's.
bool TreeBuilder::ReadObjectKeys(const Json& rValue, SceneObject& rObject) {
  if (auto it = rValue.find("active"); it != rValue.end()) {
    auto scope = mReader.Enter("active");
    bool active = true;
    if (!codec::ReadBool(*it, active, mReader)) return false;
    rObject.SetActive(active);
  }
  if (auto it = rValue.find("layer"); it != rValue.end()) {
    auto scope = mReader.Enter("layer");
    long long layer = 0;
    // Both ends are allowed, 0 and 31, so the cast to int below loses nothing.
    if (!codec::ReadInteger(*it, 0, kLastLayer, layer, mReader)) return false;
    rObject.SetLayer(static_cast<int>(layer));
  }
  if (auto it = rValue.find("transform"); it != rValue.end()) {
    auto scope = mReader.Enter("transform");
    if (!ReadTransform(*it, rObject.GetTransform(), mReader)) return false;
  }
  return true;
}

// Keys without a registered extension are passed over silently; that is sound only because each
// caller has already rejected unknown keys.
bool TreeBuilder::ReadExtensions(const Json& rValue, SceneObject& rObject) {
  for (const auto& [key, value] : rValue.items()) {
    if (const ObjectExtensionReader* extension = FindObjectExtension(key)) {
      auto scope = mReader.Enter(key);
      if (!(*extension)(rObject, value, mReader)) return false;
    }
  }
  return true;
}

// Creates the components in array order but reads none of their fields. Fields may refer to
// objects that do not exist yet, so each component is queued for ReadFields.
bool TreeBuilder::BuildComponents(const Json& rValue, SceneObject& rObject) {
  auto components = rValue.find("components");
  if (components == rValue.end()) return true;
  auto scope = mReader.Enter("components");
  if (!components->is_array()) return mReader.Fail("expected an array of components, got " + std::string(JsonKindName(*components)));
  for (size_t i = 0; i < components->size(); ++i) {
    auto itemScope = mReader.Enter(i);
    const Json& item = (*components)[i];
    if (!item.is_object()) return mReader.Fail("expected a component {\"type\": ...}, got " + std::string(JsonKindName(item)));
    if (!item.contains("type")) return mReader.Fail("a component needs a \"type\"");
    const Json& typeName = item.at("type");
    auto typeScope = mReader.Enter("type");
    if (!typeName.is_string()) return mReader.Fail("expected a component type name, got " + std::string(JsonKindName(typeName)));
    const std::string& name = typeName.get_ref<const std::string&>();
    const ComponentType* type = FindComponentType(name);
    if (type == nullptr) return mReader.Fail("unknown component type " + Quoted(name));
    Component& component = rObject.AddComponentInstance(type->Create());
    // At this point the tokens end in, for example, components, 2, type. Removing the last one
    // leaves the path of the entry, which ReadFields restores for its messages.
    std::vector<std::string> pointer = mReader.PointerTokens();
    pointer.pop_back();  // the component itself, not its "type"
    // The entry points at the item inside the parsed document and does not copy it, so the JSON
    // must stay alive and unmoved until ReadFields is done.
    mPending.push_back({&component, type, &item, std::move(pointer), false});
  }
  return true;
}

// Used for plain objects, instances and object overrides alike, so added children follow those the
// parent already has. One bad child fails the whole build.
bool TreeBuilder::AddChildren(const Json& rValue, SceneObject& rParent, int rDepth) {
  auto children = rValue.find("children");
  if (children == rValue.end()) return true;
  auto scope = mReader.Enter("children");
  if (!children->is_array()) return mReader.Fail("expected an array of objects, got " + std::string(JsonKindName(*children)));
  for (size_t i = 0; i < children->size(); ++i) {
    auto childScope = mReader.Enter(i);
    std::unique_ptr<SceneObject> child = BuildObject((*children)[i], rDepth + 1);
    if (child == nullptr) return false;
    rParent.AdoptChild(std::move(child));
  }
  return true;
}

}  // namespace eng::document
