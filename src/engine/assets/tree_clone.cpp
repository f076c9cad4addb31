/*
 * Copies an object tree in two passes over the same TreeCopier. CopyObject walks the source depth
 * first, builds detached objects and components, and records each original with its copy in mMap
 * and each component pair in mPairs. CopyFields then runs through mPairs and lets the registered
 * field list copy values, with mMap turning references to originals into references to copies. The
 * passes cannot be merged, because a field may refer to an object that the walk reaches later. An
 * unregistered component type ends the first pass, and the second is then skipped.
 */
#include "engine/assets/tree_clone.h"

#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/assets/component_registry.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace eng::clone {
namespace {

struct ComponentPair {
  const Component* original;
  Component* copy;
  const ComponentType* type;
};

class TreeCopier {
 public:
  // Counts the tree first so that both containers get their room up front. A root with two
  // components and one child with one component gives 2 + 3 = 5 map entries and 3 pairs.
  TreeCopier(World& rWorld, const SceneObject& rSource, std::string& rError) : mWorld(rWorld), mError(rError) {
    size_t objects = 0;
    size_t components = 0;
    Count(rSource, objects, components);
    mMap.Reserve(objects + components);
    mPairs.reserve(components);
  }

  // Pass one: the objects and components; every original is mapped to its copy.
  std::unique_ptr<SceneObject> CopyObject(const SceneObject& rSource) {
    std::unique_ptr<SceneObject> copy = mWorld.CreateDetached(rSource.Name());
    copy->SetActive(rSource.ActiveSelf());
    copy->SetLayer(rSource.Layer());
    const Transform& from = rSource.GetTransform();
    Transform& to = copy->GetTransform();
    to.SetLocalPosition(from.LocalPosition());
    to.SetLocalRotation(from.LocalRotation());
    to.SetLocalScale(from.LocalScale());
    mMap.Add(rSource, *copy);
    for (const auto& component : rSource.Components()) {
      const ComponentType* type = TypeOf(*component);
      if (type == nullptr) {
        mError = Quoted(rSource.Path());
        mError += " has a component of a type that is not registered (";
        // typeid on a reference to a polymorphic object gives its dynamic type, so the message
        // names the derived class, in the compiler's own spelling.
        const Component& instance = *component;
        mError += typeid(instance).name();
        mError += "), so it cannot be copied";
        return nullptr;
      }
      // The address of the new component is kept in mMap and mPairs until CopyFields, so it must
      // not move while more components and children are added.
      Component& made = copy->AddComponentInstance(type->Create());
      mMap.Add(*component, made);
      mPairs.push_back({component.get(), &made, type});
    }
    for (const auto& child : rSource.Children()) {
      std::unique_ptr<SceneObject> childCopy = CopyObject(*child);
      // The deeper call has already set mError. Returning here frees this level's partial copy
      // through its unique_ptr, and so on up to the root.
      if (childCopy == nullptr) return nullptr;
      copy->AdoptChild(std::move(childCopy));
    }
    return copy;
  }

  // Pass two, once every copy exists, so references anywhere in the tree find their copies.
  void CopyFields() const {
    for (const ComponentPair& pair : mPairs) {
      pair.type->Fields().CopyAll(static_cast<const void*>(pair.original), static_cast<void*>(pair.copy), mMap);
    }
  }

 private:
  static void Count(const SceneObject& rNode, size_t& rObjects, size_t& rComponents) {
    ++rObjects;
    rComponents += rNode.Components().size();
    for (const auto& child : rNode.Children()) Count(*child, rObjects, rComponents);
  }

  // A tree holds few distinct types; remembering them skips the registry's hashing of type names.
  const ComponentType* TypeOf(const Component& rComponent) {
    const std::type_info& info = typeid(rComponent);
    for (const auto& [known, type] : mTypes) {
      // Compared by value, since one type can have more than one type_info object when shared
      // libraries are involved.
      if (*known == info) return type;
    }
    const ComponentType* type = ComponentTypeOf(rComponent);
    if (type != nullptr) mTypes.emplace_back(&info, type);
    return type;
  }

  World& mWorld;
  std::string& mError;
  std::vector<std::pair<const std::type_info*, const ComponentType*>> mTypes;
  CloneMap mMap;
  std::vector<ComponentPair> mPairs;
};

}  // namespace

std::unique_ptr<SceneObject> CloneTree(World& rWorld, const SceneObject& rSource, std::string& rError) {
  TreeCopier copier(rWorld, rSource, rError);
  std::unique_ptr<SceneObject> copy = copier.CopyObject(rSource);
  // After a failed first pass the pairs point at copies that are already freed, so they must not
  // be used.
  if (copy != nullptr) copier.CopyFields();
  return copy;
}

}  // namespace eng::clone
