// The component registry: every component type that asset documents may name registers once, with its
// type name, a factory and a field table built from member pointers or accessors (no run-time
// reflection). The loader creates components by name and reads their fields through the table; the
// cloner creates a copy by factory and copies the same fields. The same field tables serve records
// (plain structs inside fields or data tables), and enums register their names.
//
// Register explicitly: each layer has one `Register<Layer>Components()` that its start-up (and its
// tests) call, e.g.
//   void RegisterClothComponents() {
//     eng::RegisterComponent<ClothRoll>("ClothRoll").Field("length", &ClothRoll::length).Field("width", &ClothRoll::width);
//   }
// There is deliberately no static registrar: a self-registering object in a .cpp of a static library
// is dropped by the linker when nothing else references that file, and static constructors across
// files run in no fixed order. Registering again replaces the earlier entry of that name or type, so
// calling a registration function twice is harmless. The tables are process-wide, main thread only.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/assets/field_codec.h"

namespace eng {

class SceneObject;

// One registered field: reads a JSON value into an object and copies it from one object to another.
// The object is passed untyped; the builder that made the entry knows its type.
struct FieldEntry {
  std::string name;
  bool required = false;
  std::function<bool(void* rObject, const Json& rValue, FieldReader& rReader)> read;
  std::function<void(const void* rFrom, void* rTo, const CloneMap& rMap)> copy;
};

// A check of a whole component, for rules that span its fields or reach other components (a sheet's
// two sides together, rolls that must not lie above one another in a circle). It runs once every field
// of the document is read, so references resolve and what they reach holds its own fields. rEntry is
// the component's entry in the document (or the override that changed it) and the reader stands
// there: a problem fails the document with `return rReader.Fail(...)`, entering the key it is about.
// rMemo is what the checks of one type keep between the components of one document (empty at the
// first), so a check that walks other components can skip what an earlier one already walked.
using ComponentCheck =
    std::function<bool(const void* rObject, const Json& rEntry, FieldReader& rReader, std::shared_ptr<void>& rMemo)>;

class FieldTable {
 public:
  const FieldEntry* Find(std::string_view rName) const;
  std::span<const FieldEntry> Entries() const { return mEntries; }
  void Add(FieldEntry rEntry);
  void MarkLastRequired();
  void Clear() { mEntries.clear(); }

  // Reads every key of rObject except rSkipKey into rTarget. Unknown keys and missing required fields
  // fail, naming rOwner ("component type 'ClothRoll'").
  bool ReadAll(void* rTarget, const Json& rObject, std::string_view rOwner, std::string_view rSkipKey,
               FieldReader& rReader) const;
  // Reads the keys of rObject other than rSkipKeys into a target that already holds its values (an
  // override): unknown keys fail, fields not given keep what they hold.
  bool ReadGiven(void* rTarget, const Json& rObject, std::string_view rOwner, std::span<const std::string_view> rSkipKeys,
                 FieldReader& rReader) const;
  void CopyAll(const void* rFrom, void* rTo, const CloneMap& rMap) const;

  void SetCheck(ComponentCheck rCheck) { mCheck = std::move(rCheck); }
  // Empty when the type has none.
  const ComponentCheck& Check() const { return mCheck; }

 private:
  std::vector<FieldEntry> mEntries;
  ComponentCheck mCheck;
};

// Adds fields of T to a table. Base is the static type of the untyped pointer the entries receive:
// Component for components, T itself for records.
template <class T, class Base>
class FieldTableBuilder {
 public:
  explicit FieldTableBuilder(FieldTable& rTable) : mTable(&rTable) {}

  // A data member of T (or of a base of T): Field("length", &ClothRoll::length), with an optional codec
  // for types with a second reading (Field("tint", &Cloth::tint, eng::kColor)).
  template <class V, class C, class Codec = FieldCodec<V>>
  FieldTableBuilder& Field(std::string rName, V C::*rMember, Codec = Codec{}) {
    static_assert(std::is_base_of_v<C, T>, "the member must belong to the registered type");
    mTable->Add({std::move(rName), false,
                 [rMember](void* rObject, const Json& rValue, FieldReader& rReader) {
                   return Codec::Read(rValue, Cast(rObject).*rMember, rReader);
                 },
                 [rMember](const void* rFrom, void* rTo, const CloneMap& rMap) {
                   Codec::Copy(Cast(rFrom).*rMember, Cast(rTo).*rMember, rMap);
                 }});
    return *this;
  }

  // A value behind a getter and a setter (Property("fillAmount", &UiImage::FillAmount,
  // &UiImage::SetFillAmount)). A setter that returns false refuses the value, and the read fails.
  template <class G, class S, class Codec = FieldCodec<std::remove_cvref_t<std::invoke_result_t<G, const T&>>>>
  FieldTableBuilder& Property(std::string rName, G rGetter, S rSetter, Codec = Codec{}) {
    using V = std::remove_cvref_t<std::invoke_result_t<G, const T&>>;
    mTable->Add({std::move(rName), false,
                 [rSetter](void* rObject, const Json& rValue, FieldReader& rReader) {
                   V value{};
                   if (!Codec::Read(rValue, value, rReader)) return false;
                   if (!Apply(rSetter, Cast(rObject), std::move(value))) return rReader.Fail("the value was refused");
                   return true;
                 },
                 [rGetter, rSetter](const void* rFrom, void* rTo, const CloneMap& rMap) {
                   V value{};
                   Codec::Copy(std::invoke(rGetter, Cast(rFrom)), value, rMap);
                   // The original held this value, so the setter has accepted it once already.
                   Apply(rSetter, Cast(rTo), std::move(value));
                 }});
    return *this;
  }

  // A field with its own reading (odd shapes, values checked against other fields). The copy is
  // required: a clone must never silently lose a field.
  FieldTableBuilder& Custom(std::string rName, std::function<bool(T&, const Json&, FieldReader&)> rRead,
                            std::function<void(const T& rFrom, T& rTo, const CloneMap& rMap)> rCopy) {
    mTable->Add({std::move(rName), false,
                 [read = std::move(rRead)](void* rObject, const Json& rValue, FieldReader& rReader) {
                   return read(Cast(rObject), rValue, rReader);
                 },
                 [copy = std::move(rCopy)](const void* rFrom, void* rTo, const CloneMap& rMap) {
                   copy(Cast(rFrom), Cast(rTo), rMap);
                 }});
    return *this;
  }

  // The field added last must be present in every document (a level table's counts, say).
  FieldTableBuilder& Required() {
    mTable->MarkLastRequired();
    return *this;
  }

  // The whole-component check (see ComponentCheck); one per type, a later one replaces it. Components
  // only: records check themselves in a Custom field.
  FieldTableBuilder& Check(std::function<bool(const T&, const Json& rEntry, FieldReader&, std::shared_ptr<void>& rMemo)> rCheck) {
    static_assert(std::is_same_v<Base, Component>, "only components have whole-component checks");
    mTable->SetCheck([check = std::move(rCheck)](const void* rObject, const Json& rEntry, FieldReader& rReader,
                                                 std::shared_ptr<void>& rMemo) { return check(Cast(rObject), rEntry, rReader, rMemo); });
    return *this;
  }

 private:
  static T& Cast(void* rObject) { return static_cast<T&>(*static_cast<Base*>(rObject)); }
  static const T& Cast(const void* rObject) { return static_cast<const T&>(*static_cast<const Base*>(rObject)); }

  // Calls a setter that returns nothing or whether it took the value.
  template <class S, class V>
  static bool Apply(const S& rSetter, T& rObject, V&& rValue) {
    if constexpr (std::is_same_v<std::invoke_result_t<S, T&, V>, bool>) {
      return std::invoke(rSetter, rObject, std::forward<V>(rValue));
    } else {
      std::invoke(rSetter, rObject, std::forward<V>(rValue));
      return true;
    }
  }

  FieldTable* mTable;
};

class ComponentType {
 public:
  ComponentType(std::string rName, std::type_index rType, std::function<std::unique_ptr<Component>()> rFactory)
      : mName(std::move(rName)), mType(rType), mFactory(std::move(rFactory)) {}

  const std::string& Name() const { return mName; }
  std::type_index Type() const { return mType; }
  std::unique_ptr<Component> Create() const { return mFactory(); }
  const FieldTable& Fields() const { return mFields; }
  FieldTable& MutableFields() { return mFields; }

 private:
  std::string mName;
  std::type_index mType;
  std::function<std::unique_ptr<Component>()> mFactory;
  FieldTable mFields;
};

template <class T>
using ComponentTypeBuilder = FieldTableBuilder<T, Component>;

namespace registry {
FieldTable& AddComponentType(std::string_view rName, std::type_index rType,
                             std::function<std::unique_ptr<Component>()> rFactory);
FieldTable& AddRecordType(std::string_view rName, std::type_index rType);
void AddEnum(std::type_index rType, std::string_view rName, std::vector<std::pair<std::string, long long>> rValues);
}  // namespace registry

template <class T>
ComponentTypeBuilder<T> RegisterComponent(std::string_view rName, std::function<std::unique_ptr<T>()> rFactory) {
  static_assert(std::is_base_of_v<Component, T>, "only components register here; plain structs use RegisterRecord");
  return ComponentTypeBuilder<T>(registry::AddComponentType(
      rName, std::type_index(typeid(T)), [factory = std::move(rFactory)]() -> std::unique_ptr<Component> { return factory(); }));
}

template <class T>
ComponentTypeBuilder<T> RegisterComponent(std::string_view rName) {
  static_assert(std::is_default_constructible_v<T>, "give RegisterComponent a factory for this type");
  return RegisterComponent<T>(rName, [] { return std::make_unique<T>(); });
}

// A plain struct read from a JSON object of its fields (inside a component field, or a data table).
template <class T>
FieldTableBuilder<T, T> RegisterRecord(std::string_view rName) {
  static_assert(std::is_default_constructible_v<T> && std::is_copy_assignable_v<T>, "records are plain values");
  return FieldTableBuilder<T, T>(registry::AddRecordType(rName, std::type_index(typeid(T))));
}

// RegisterEnum<EFillMethod>("EFillMethod", {{"Horizontal", EFillMethod::Horizontal}, ...}).
template <class E>
void RegisterEnum(std::string_view rTypeName, std::initializer_list<std::pair<std::string_view, E>> rNames) {
  static_assert(std::is_enum_v<E>);
  std::vector<std::pair<std::string, long long>> values;
  for (const auto& [name, value] : rNames) values.emplace_back(std::string(name), static_cast<long long>(value));
  registry::AddEnum(std::type_index(typeid(E)), rTypeName, std::move(values));
}

const ComponentType* FindComponentType(std::string_view rName);
const ComponentType* FindComponentType(std::type_index rType);
// The registered type of this exact component (its dynamic type), or nullptr.
const ComponentType* ComponentTypeOf(const Component& rComponent);

// Object extensions read an extra key of an object (the UI layer's "rect"). They run while the tree
// is being built, after the object's transform and before its components are created, so they cannot
// resolve references; whatever they set must live in a component (which clones with its fields) or
// the transform. The keys of every object (name, active, layer, transform, components, children) and
// of template instances (template, override) cannot be taken.
using ObjectExtensionReader = std::function<bool(SceneObject& rObject, const Json& rValue, FieldReader& rReader)>;
void RegisterObjectExtension(std::string_view rKey, ObjectExtensionReader rReader);
const ObjectExtensionReader* FindObjectExtension(std::string_view rKey);
// Whether rKey is one of the keys objects and template instances have.
bool IsObjectKey(std::string_view rKey);

}  // namespace eng
