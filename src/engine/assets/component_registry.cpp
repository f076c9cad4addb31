/*
 * Holds the process-wide tables of component types, records, enums and object extensions, and
 * reads or copies values through them. Registration fills one shared Registry, which the lookups
 * and codec functions then search by name or by C++ type, so types must be registered before
 * documents that use them are read. A FieldTable matches JSON keys to its entries and lets each
 * entry read or copy its own field. ReadRecord and CopyRecord run the same tables on nested
 * structs.
 */
#include "engine/assets/component_registry.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "engine/log.h"

namespace eng {
namespace {

struct RecordType {
  std::string name;
  FieldTable fields;
};

// The names stay in registration order, which is also the order in which error messages list them.
// Values are widened to long long so that one table type serves different enums.
struct EnumType {
  std::string name;
  std::vector<std::pair<std::string, long long>> values;
};

// Entries are held by unique_ptr so that the lookups' pointers stay put while others register.
struct Registry {
  // This vector owns the component types; the two maps below hold plain pointers into it, so an
  // entry must leave all three together.
  std::vector<std::unique_ptr<ComponentType>> components;
  std::unordered_map<std::string, ComponentType*> componentsByName;
  std::unordered_map<std::type_index, ComponentType*> componentsByType;
  std::unordered_map<std::type_index, std::unique_ptr<RecordType>> records;
  std::unordered_map<std::type_index, EnumType> enums;
  std::vector<std::pair<std::string, ObjectExtensionReader>> extensions;
};

Registry& TheRegistry() {
  // Built on the first call, so a registration cannot reach the registry before it is constructed.
  static Registry registry;
  return registry;
}

constexpr std::array<std::string_view, 8> kObjectKeys = {"name",       "active",   "layer",    "transform",
                                                          "components", "children", "template", "override"};

}  // namespace

// The result points into a vector, so a later Add to the same table can invalidate it.
const FieldEntry* FieldTable::Find(std::string_view rName) const {
  for (const FieldEntry& entry : mEntries) {
    if (entry.name == rName) return &entry;
  }
  return nullptr;
}

void FieldTable::Add(FieldEntry rEntry) {
  if (rEntry.name == "type") {
    // "type" names the component in a document; a field of that name could never be written.
    Log::Error("a field cannot be called 'type': that key names the component type");
    return;
  }
  for (FieldEntry& entry : mEntries) {
    if (entry.name == rEntry.name) {
      Log::Error("field '" + rEntry.name + "' is registered twice; the later registration wins");
      entry = std::move(rEntry);
      return;
    }
  }
  mEntries.push_back(std::move(rEntry));
}

void FieldTable::MarkLastRequired() {
  if (!mEntries.empty()) mEntries.back().required = true;
}

// Stops at the first bad key. Fields read before it have already been written, so after a failure
// the target may be partly changed.
bool FieldTable::ReadGiven(void* rTarget, const Json& rObject, std::string_view rOwner, std::span<const std::string_view> rSkipKeys,
                           FieldReader& rReader) const {
  for (const auto& [key, value] : rObject.items()) {
    if (std::find(rSkipKeys.begin(), rSkipKeys.end(), key) != rSkipKeys.end()) continue;
    auto scope = rReader.Enter(key);
    const FieldEntry* entry = Find(key);
    if (entry == nullptr) return rReader.Fail("unknown field '" + key + "' of " + std::string(rOwner));
    if (!entry->read(rTarget, value, rReader)) return false;
  }
  return true;
}

bool FieldTable::ReadAll(void* rTarget, const Json& rObject, std::string_view rOwner, std::string_view rSkipKey,
                         FieldReader& rReader) const {
  const std::string_view skip[] = {rSkipKey};
  // Given keys are read before required ones are checked: if "length" is required and the document
  // says "lenght", the error names the unknown key, not the missing field.
  if (!ReadGiven(rTarget, rObject, rOwner, skip, rReader)) return false;
  for (const FieldEntry& entry : mEntries) {
    if (entry.required && !rObject.contains(entry.name)) {
      return rReader.Fail("missing field '" + entry.name + "' of " + std::string(rOwner));
    }
  }
  return true;
}

// Copies registered fields only; a member without an entry keeps what rTo already had. Both
// pointers must refer to the type the table was built for, because the entries cast them without a
// check.
void FieldTable::CopyAll(const void* rFrom, void* rTo, const CloneMap& rMap) const {
  for (const FieldEntry& entry : mEntries) entry.copy(rFrom, rTo, rMap);
}

namespace registry {

// Replacing an entry destroys the old ComponentType along with its field table, so pointers and
// builders obtained for it must not be used afterwards.
FieldTable& AddComponentType(std::string_view rName, std::type_index rType,
                             std::function<std::unique_ptr<Component>()> rFactory) {
  Registry& registry = TheRegistry();
  // A second registration of a name or a type replaces the first, so both lookups stay one-to-one.
  std::erase_if(registry.components, [&](const std::unique_ptr<ComponentType>& rEntry) {
    // One call can remove two entries: with "A" held by type X and "B" by type Y, registering "A"
    // for Y drops both.
    if (rEntry->Name() != rName && rEntry->Type() != rType) return false;
    registry.componentsByName.erase(rEntry->Name());
    registry.componentsByType.erase(rEntry->Type());
    return true;
  });
  registry.components.push_back(std::make_unique<ComponentType>(std::string(rName), rType, std::move(rFactory)));
  ComponentType* entry = registry.components.back().get();
  registry.componentsByName[entry->Name()] = entry;
  registry.componentsByType.insert_or_assign(rType, entry);
  return entry->MutableFields();
}

FieldTable& AddRecordType(std::string_view rName, std::type_index rType) {
  auto record = std::make_unique<RecordType>();
  record->name = std::string(rName);
  // Taken before the move below; moving the unique_ptr leaves the record at the same address, so
  // the reference stays valid.
  RecordType& result = *record;
  TheRegistry().records.insert_or_assign(rType, std::move(record));
  return result.fields;
}

void AddEnum(std::type_index rType, std::string_view rName, std::vector<std::pair<std::string, long long>> rValues) {
  TheRegistry().enums.insert_or_assign(rType, EnumType{std::string(rName), std::move(rValues)});
}

}  // namespace registry

const ComponentType* FindComponentType(std::string_view rName) {
  const Registry& registry = TheRegistry();
  auto it = registry.componentsByName.find(std::string(rName));
  return it == registry.componentsByName.end() ? nullptr : it->second;
}

const ComponentType* FindComponentType(std::type_index rType) {
  const Registry& registry = TheRegistry();
  auto it = registry.componentsByType.find(rType);
  return it == registry.componentsByType.end() ? nullptr : it->second;
}

// The match is exact: a class derived from a registered one is not found unless it is registered
// too.
const ComponentType* ComponentTypeOf(const Component& rComponent) { return FindComponentType(std::type_index(typeid(rComponent))); }

bool IsObjectKey(std::string_view rKey) { return std::find(kObjectKeys.begin(), kObjectKeys.end(), rKey) != kObjectKeys.end(); }

void RegisterObjectExtension(std::string_view rKey, ObjectExtensionReader rReader) {
  if (IsObjectKey(rKey)) {
    Log::Error("object key '" + std::string(rKey) + "' belongs to every object and cannot be an extension");
    return;
  }
  auto& extensions = TheRegistry().extensions;
  for (auto& [key, reader] : extensions) {
    if (key == rKey) {
      // Replaced in place, so a pointer from FindObjectExtension now sees the new reader. Adding a
      // new key below may move the vector's storage and invalidate such pointers.
      reader = std::move(rReader);
      return;
    }
  }
  extensions.emplace_back(std::string(rKey), std::move(rReader));
}

const ObjectExtensionReader* FindObjectExtension(std::string_view rKey) {
  for (const auto& [key, reader] : TheRegistry().extensions) {
    if (key == rKey) return &reader;
  }
  return nullptr;
}

namespace codec {

bool ReadEnum(const Json& rValue, std::type_index rType, long long& rOut, FieldReader& rReader) {
  const auto& enums = TheRegistry().enums;
  auto it = enums.find(rType);
  if (it == enums.end()) return rReader.Fail("this field's enum type has no registered names");
  const EnumType& type = it->second;
  std::string names;
  // The list is built up front because both failure messages below show it; names A and B give "A,
  // B".
  for (const auto& [name, value] : type.values) names += (names.empty() ? "" : ", ") + name;
  if (!rValue.is_string()) {
    return rReader.Fail("expected a name of " + type.name + " (" + names + "), got " + std::string(JsonKindName(rValue)));
  }
  const auto& text = rValue.get_ref<const std::string&>();
  // The comparison is exact, including case, and rOut is written only on a match.
  for (const auto& [name, value] : type.values) {
    if (name == text) {
      rOut = value;
      return true;
    }
  }
  return rReader.Fail("'" + text + "' is not a name of " + type.name + " (" + names + ")");
}

// Finds the component a reference means: by type name if one is given, otherwise the first that
// rIsWanted accepts. rWanted only supplies the type name for messages. Each nullptr result has
// already been reported to rReader.
Component* PickComponent(SceneObject& rObject, const std::string& rTypeName, bool (*rIsWanted)(const Component&),
                         std::type_index rWanted, FieldReader& rReader) {
  const ComponentType* wantedType = FindComponentType(rWanted);
  // A field may hold a type that is not registered itself, and then there is no name to show.
  const std::string wantedName = wantedType != nullptr ? "'" + wantedType->Name() + "'" : "of the field's type";
  const std::string objectName = "object '" + rObject.Path() + "'";
  if (!rTypeName.empty()) {
    const ComponentType* named = FindComponentType(rTypeName);
    if (named == nullptr) {
      rReader.Fail("unknown component type '" + rTypeName + "'");
      return nullptr;
    }
    for (const auto& component : rObject.Components()) {
      const Component& instance = *component;
      // A named type must equal the component's dynamic type; a derived component is passed over.
      if (std::type_index(typeid(instance)) != named->Type()) continue;
      // Right name, wrong kind: naming "UiImage" for a field that holds a ClothRoll fails here if
      // the object has a UiImage, and with "has no component" below if it has none.
      if (!rIsWanted(*component)) {
        rReader.Fail("component '" + rTypeName + "' is not a component " + wantedName + ", which this field holds");
        return nullptr;
      }
      return component.get();
    }
    rReader.Fail(objectName + " has no component '" + rTypeName + "'");
    return nullptr;
  }
  // Without a name, component order decides; several matches are no error.
  for (const auto& component : rObject.Components()) {
    if (rIsWanted(*component)) return component.get();
  }
  rReader.Fail(objectName + " has no component " + wantedName);
  return nullptr;
}

// rOut must point to an object of the type rType stands for, since the field entries cast it
// unchecked. A field that is itself a record can come back here through its codec.
bool ReadRecord(const Json& rValue, std::type_index rType, void* rOut, FieldReader& rReader) {
  const auto& records = TheRegistry().records;
  auto it = records.find(rType);
  if (it == records.end()) return rReader.Fail("this field's record type is not registered");
  const RecordType& record = *it->second;
  if (!rValue.is_object()) {
    return rReader.Fail("expected an object (" + record.name + "), got " + std::string(JsonKindName(rValue)));
  }
  return record.fields.ReadAll(rOut, rValue, "record '" + record.name + "'", "", rReader);
}

// There is no reader to report to, so an unregistered type copies nothing and rTo keeps its
// values.
void CopyRecord(std::type_index rType, const void* rFrom, void* rTo, const CloneMap& rMap) {
  const auto& records = TheRegistry().records;
  auto it = records.find(rType);
  if (it != records.end()) it->second->fields.CopyAll(rFrom, rTo, rMap);
}

}  // namespace codec
}  // namespace eng
