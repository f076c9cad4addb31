#include "engine/assets/document_loader.h"

#include <string_view>

#include "engine/assets/component_registry.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace eng::document {
namespace {

// Building recurses once per level of children; a bound keeps a hostile document from exhausting
// the stack. Real scenes and panels nest a dozen levels at most.
constexpr int kMaxDepth = 128;

bool ReadVec3(const Json& rValue, glm::vec3& rOut, FieldReader& rReader) {
  return FieldCodec<glm::vec3>::Read(rValue, rOut, rReader);
}

bool ReadTransform(const Json& rValue, Transform& rTransform, FieldReader& rReader) {
  if (!rValue.is_object()) return rReader.Fail("expected an object {\"pos\", \"rot\", \"scale\"}, got " + std::string(JsonKindName(rValue)));
  for (const auto& [key, value] : rValue.items()) {
    auto scope = rReader.Enter(key);
    glm::vec3 vector{0.0f};
    if (key != "pos" && key != "rot" && key != "scale") {
      return rReader.Fail("unknown key '" + key + "' of a transform (pos, rot, scale)");
    }
    if (!ReadVec3(value, vector, rReader)) return false;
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

class TreeBuilder {
 public:
  TreeBuilder(World& rWorld, FieldReader& rReader) : mWorld(rWorld), mReader(rReader) {}

  // Pass one: objects, transforms, extensions and components (still without their fields).
  std::unique_ptr<SceneObject> BuildObject(const Json& rValue, int rDepth = 1) {
    if (rDepth > kMaxDepth) {
      mReader.Fail("objects nest deeper than " + std::to_string(kMaxDepth) + " levels");
      return nullptr;
    }
    if (!rValue.is_object()) {
      mReader.Fail("expected an object, got " + std::string(JsonKindName(rValue)));
      return nullptr;
    }
    for (const auto& [key, value] : rValue.items()) {
      if (!IsObjectKey(key) && FindObjectExtension(key) == nullptr) {
        auto scope = mReader.Enter(key);
        mReader.Fail("unknown key '" + key + "' of an object");
        return nullptr;
      }
    }
    std::string name;
    if (!ReadName(rValue, name)) return nullptr;
    std::unique_ptr<SceneObject> object = mWorld.CreateDetached(std::move(name));
    if (!ReadObjectKeys(rValue, *object)) return nullptr;
    for (const auto& [key, value] : rValue.items()) {
      if (const ObjectExtensionReader* extension = FindObjectExtension(key)) {
        auto scope = mReader.Enter(key);
        if (!(*extension)(*object, value, mReader)) return nullptr;
      }
    }
    if (!BuildComponents(rValue, *object)) return nullptr;
    if (auto children = rValue.find("children"); children != rValue.end()) {
      auto scope = mReader.Enter("children");
      if (!children->is_array()) {
        mReader.Fail("expected an array of objects, got " + std::string(JsonKindName(*children)));
        return nullptr;
      }
      for (size_t i = 0; i < children->size(); ++i) {
        auto childScope = mReader.Enter(i);
        std::unique_ptr<SceneObject> child = BuildObject((*children)[i], rDepth + 1);
        if (child == nullptr) return nullptr;
        object->AdoptChild(std::move(child));
      }
    }
    return object;
  }

  // Pass two, once every object exists: the components' fields, references included.
  bool ReadFields() {
    const std::vector<std::string> outside = mReader.PointerTokens();
    for (const Pending& pending : mPending) {
      mReader.SetPointerTokens(pending.pointer);
      const std::string owner = "component type '" + pending.type->Name() + "'";
      if (!pending.type->Fields().ReadAll(static_cast<void*>(pending.component), *pending.value, owner, "type", mReader)) {
        return false;
      }
    }
    mReader.SetPointerTokens(outside);
    return true;
  }

 private:
  struct Pending {
    Component* component;
    const ComponentType* type;
    const Json* value;
    std::vector<std::string> pointer;
  };

  bool ReadName(const Json& rValue, std::string& rName) {
    auto it = rValue.find("name");
    if (it == rValue.end()) return mReader.Fail("an object needs a \"name\"");
    auto scope = mReader.Enter("name");
    if (!codec::ReadString(*it, rName, mReader)) return false;
    if (rName.empty()) return mReader.Fail("an object's name cannot be empty");
    // References and lookups walk names separated by '/'.
    if (rName.find('/') != std::string::npos) return mReader.Fail("an object's name cannot contain '/'");
    return true;
  }

  bool ReadObjectKeys(const Json& rValue, SceneObject& rObject) {
    if (auto it = rValue.find("active"); it != rValue.end()) {
      auto scope = mReader.Enter("active");
      bool active = true;
      if (!codec::ReadBool(*it, active, mReader)) return false;
      rObject.SetActive(active);
    }
    if (auto it = rValue.find("layer"); it != rValue.end()) {
      auto scope = mReader.Enter("layer");
      int layer = 0;
      if (!FieldCodec<int>::Read(*it, layer, mReader)) return false;
      rObject.SetLayer(layer);
    }
    if (auto it = rValue.find("transform"); it != rValue.end()) {
      auto scope = mReader.Enter("transform");
      if (!ReadTransform(*it, rObject.GetTransform(), mReader)) return false;
    }
    return true;
  }

  bool BuildComponents(const Json& rValue, SceneObject& rObject) {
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
      std::vector<std::string> pointer = mReader.PointerTokens();
      pointer.pop_back();  // the component itself, not its "type"
      mPending.push_back({&component, type, &item, std::move(pointer)});
    }
    return true;
  }

  World& mWorld;
  FieldReader& mReader;
  std::vector<Pending> mPending;
};

}  // namespace

std::unique_ptr<SceneObject> BuildTemplate(World& rWorld, const Json& rDocument, FieldReader& rReader) {
  TreeBuilder builder(rWorld, rReader);
  std::unique_ptr<SceneObject> root = builder.BuildObject(rDocument);
  if (root == nullptr) return nullptr;
  rReader.SetDocument({root.get()}, true);
  if (!builder.ReadFields()) return nullptr;
  return root;
}

std::optional<std::vector<std::unique_ptr<SceneObject>>> BuildScene(World& rWorld, const Json& rDocument,
                                                                    FieldReader& rReader) {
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
    documentRoots.push_back(root.get());
    built.push_back(std::move(root));
  }
  rReader.SetDocument(std::move(documentRoots), false);
  if (!builder.ReadFields()) return std::nullopt;
  return built;
}

}  // namespace eng::document
