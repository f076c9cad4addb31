// Field codecs: how one C++ value type is read from an asset document and copied when a tree is
// cloned. FieldCodec<V> is picked from the member's type when a field is registered:
//   bool, integers, float, double, std::string     JSON booleans, numbers (integers must be whole and in
//                                                   range), strings
//   glm::vec2/3/4 (and integer vectors)            arrays of 2/3/4 numbers
//   enums registered with RegisterEnum             their registered names, as strings
//   Ref<SceneObject>                               {"ref": "Path/From/Root"} ("/" is the root; "../Sibling"
//                                                   starts at the field's own object), or null
//   Ref<T> of a component type                     {"ref": "Path", "component": "Type"}; without
//                                                   "component", the first component that is a T; or null
//   TemplateRef, TableRef                          resources paths of templates / data tables, or null
//   std::shared_ptr<const T> of an asset kind      resources paths of assets of a registered kind (sprites)
//   std::vector<V>                                 arrays of any of these
//   other structs registered with RegisterRecord   objects of their own fields
// ColorCodec reads a glm::vec4 as [r, g, b(, a)] in 0..1 or "#RRGGBB" / "#RRGGBBAA"; pass eng::kColor
// (or eng::kColorList for a vector) as the codec when registering the field.
// Copying keeps plain values and re-points references through the CloneMap.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/assets/field_reader.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/scene_object.h"

namespace eng {

class Template;
class DataTable;

// A counted handle to a loaded template: the store unloads a template once no handle is left.
using TemplateRef = std::shared_ptr<const Template>;
// A counted handle to a loaded data table.
using TableRef = std::shared_ptr<const DataTable>;

// The longest string a field holds (bytes). The game's longest caption is a few dozen characters and
// its names and paths are shorter; a text is laid out glyph by glyph each time it changes, so a
// megabyte of it in one label would stall every frame that shows it.
constexpr size_t kMaxFieldStringBytes = 64 * 1024;
// The most elements a list field holds. The game's longest lists (a level's rolls, the skins, the
// level table) have a few dozen; every element is read, kept and copied with each instance.
constexpr size_t kMaxFieldListElements = 64 * 1024;

// --- the non-template parts (field_codec.cpp, component_registry.cpp) ---
namespace codec {
bool ReadBool(const Json& rValue, bool& rOut, FieldReader& rReader);
bool ReadNumber(const Json& rValue, double& rOut, FieldReader& rReader);
bool ReadFloat(const Json& rValue, float& rOut, FieldReader& rReader);
bool ReadInteger(const Json& rValue, long long rMin, long long rMax, long long& rOut, FieldReader& rReader);
bool ReadString(const Json& rValue, std::string& rOut, FieldReader& rReader);
bool ReadColor(const Json& rValue, glm::vec4& rOut, FieldReader& rReader);
bool ReadEnum(const Json& rValue, std::type_index rType, long long& rOut, FieldReader& rReader);
// {"ref": ...}: the object named; rComponentType gets the "component" value (empty without one).
// rAllowComponent false refuses a "component" key. A null value gives rObject == nullptr and true.
bool ReadReference(const Json& rValue, bool rAllowComponent, SceneObject*& rObject, std::string& rComponentType,
                   FieldReader& rReader);
// The component of rObject that the field gets: of registered type rTypeName when given, else the
// first one for which rIsWanted holds; nullptr after failing with the reason.
Component* PickComponent(SceneObject& rObject, const std::string& rTypeName, bool (*rIsWanted)(const Component&),
                         std::type_index rWanted, FieldReader& rReader);
bool ReadTemplate(const Json& rValue, TemplateRef& rOut, FieldReader& rReader);
bool ReadTable(const Json& rValue, TableRef& rOut, FieldReader& rReader);
bool ReadAsset(const Json& rValue, std::type_index rKind, std::shared_ptr<const void>& rOut, FieldReader& rReader);
bool ReadRecord(const Json& rValue, std::type_index rType, void* rOut, FieldReader& rReader);
void CopyRecord(std::type_index rType, const void* rFrom, void* rTo, const CloneMap& rMap);
}  // namespace codec

// Plain values copy as they are.
template <class V>
struct PlainCopy {
  static void Copy(const V& rFrom, V& rTo, const CloneMap&) { rTo = rFrom; }
};

// The primary codec serves structs registered with RegisterRecord (component_registry.h).
template <class V>
struct FieldCodec {
  static_assert(std::is_class_v<V> && std::is_default_constructible_v<V> && std::is_copy_assignable_v<V>,
                "no field codec for this type: register it as a record, or use a custom field");
  static bool Read(const Json& rValue, V& rOut, FieldReader& rReader) {
    return codec::ReadRecord(rValue, std::type_index(typeid(V)), &rOut, rReader);
  }
  static void Copy(const V& rFrom, V& rTo, const CloneMap& rMap) {
    rTo = rFrom;
    codec::CopyRecord(std::type_index(typeid(V)), &rFrom, &rTo, rMap);
  }
};

template <>
struct FieldCodec<bool> : PlainCopy<bool> {
  static bool Read(const Json& rValue, bool& rOut, FieldReader& rReader) { return codec::ReadBool(rValue, rOut, rReader); }
};

template <class V>
  requires(std::is_integral_v<V> && !std::is_same_v<V, bool> && (sizeof(V) < sizeof(long long) || std::is_signed_v<V>))
struct FieldCodec<V> : PlainCopy<V> {
  static bool Read(const Json& rValue, V& rOut, FieldReader& rReader) {
    long long value = 0;
    if (!codec::ReadInteger(rValue, static_cast<long long>(std::numeric_limits<V>::min()),
                            static_cast<long long>(std::numeric_limits<V>::max()), value, rReader)) {
      return false;
    }
    rOut = static_cast<V>(value);
    return true;
  }
};

template <>
struct FieldCodec<float> : PlainCopy<float> {
  static bool Read(const Json& rValue, float& rOut, FieldReader& rReader) { return codec::ReadFloat(rValue, rOut, rReader); }
};

template <>
struct FieldCodec<double> : PlainCopy<double> {
  static bool Read(const Json& rValue, double& rOut, FieldReader& rReader) { return codec::ReadNumber(rValue, rOut, rReader); }
};

template <>
struct FieldCodec<std::string> : PlainCopy<std::string> {
  static bool Read(const Json& rValue, std::string& rOut, FieldReader& rReader) {
    return codec::ReadString(rValue, rOut, rReader);
  }
};

template <class V>
  requires std::is_enum_v<V>
struct FieldCodec<V> : PlainCopy<V> {
  static bool Read(const Json& rValue, V& rOut, FieldReader& rReader) {
    long long value = 0;
    if (!codec::ReadEnum(rValue, std::type_index(typeid(V)), value, rReader)) return false;
    rOut = static_cast<V>(value);
    return true;
  }
};

template <glm::length_t N, class S, glm::qualifier Q>
struct FieldCodec<glm::vec<N, S, Q>> : PlainCopy<glm::vec<N, S, Q>> {
  static bool Read(const Json& rValue, glm::vec<N, S, Q>& rOut, FieldReader& rReader) {
    if (!rValue.is_array() || rValue.size() != static_cast<size_t>(N)) {
      std::string got(JsonKindName(rValue));
      if (rValue.is_array()) got = "an array of " + std::to_string(rValue.size());
      return rReader.Fail("expected an array of " + std::to_string(N) + " numbers, got " + got);
    }
    glm::vec<N, S, Q> value{};
    for (glm::length_t i = 0; i < N; ++i) {
      auto scope = rReader.Enter(static_cast<size_t>(i));
      if (!FieldCodec<S>::Read(rValue[static_cast<size_t>(i)], value[i], rReader)) return false;
    }
    rOut = value;
    return true;
  }
};

// A colour: [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
struct ColorCodec : PlainCopy<glm::vec4> {
  static bool Read(const Json& rValue, glm::vec4& rOut, FieldReader& rReader) { return codec::ReadColor(rValue, rOut, rReader); }
};

// Arrays whose elements use ElementCodec.
template <class ElementCodec>
struct VectorCodec {
  template <class E>
  static bool Read(const Json& rValue, std::vector<E>& rOut, FieldReader& rReader) {
    if (!rValue.is_array()) return rReader.Fail("expected an array, got " + std::string(JsonKindName(rValue)));
    if (rValue.size() > kMaxFieldListElements) {
      return rReader.Fail("a list of " + std::to_string(rValue.size()) + " elements, more than a field may hold (" +
                          std::to_string(kMaxFieldListElements) + ")");
    }
    std::vector<E> values;
    values.reserve(rValue.size());
    for (size_t i = 0; i < rValue.size(); ++i) {
      auto scope = rReader.Enter(i);
      E element{};
      if (!ElementCodec::Read(rValue[i], element, rReader)) return false;
      values.push_back(std::move(element));
    }
    rOut = std::move(values);
    return true;
  }
  template <class E>
  static void Copy(const std::vector<E>& rFrom, std::vector<E>& rTo, const CloneMap& rMap) {
    std::vector<E> values;
    values.reserve(rFrom.size());
    for (const E& element : rFrom) {
      E copy{};
      ElementCodec::Copy(element, copy, rMap);
      values.push_back(std::move(copy));
    }
    rTo = std::move(values);
  }
};

template <class E>
struct FieldCodec<std::vector<E>> : VectorCodec<FieldCodec<E>> {};

// Tags for registering colour fields: Field("tint", &Image::tint, eng::kColor).
inline constexpr ColorCodec kColor{};
inline constexpr VectorCodec<ColorCodec> kColorList{};

template <>
struct FieldCodec<Ref<SceneObject>> {
  static bool Read(const Json& rValue, Ref<SceneObject>& rOut, FieldReader& rReader) {
    SceneObject* object = nullptr;
    std::string componentType;
    if (!codec::ReadReference(rValue, false, object, componentType, rReader)) return false;
    rOut = Ref<SceneObject>(object);
    return true;
  }
  static void Copy(const Ref<SceneObject>& rFrom, Ref<SceneObject>& rTo, const CloneMap& rMap) { rTo = rMap.Remap(rFrom); }
};

template <class T>
  requires std::is_base_of_v<Component, T>
struct FieldCodec<Ref<T>> {
  static bool Read(const Json& rValue, Ref<T>& rOut, FieldReader& rReader) {
    SceneObject* object = nullptr;
    std::string componentType;
    if (!codec::ReadReference(rValue, true, object, componentType, rReader)) return false;
    if (object == nullptr) {
      rOut.Reset();
      return true;
    }
    Component* picked = codec::PickComponent(*object, componentType, &IsWanted, std::type_index(typeid(T)), rReader);
    if (picked == nullptr) return false;
    rOut = Ref<T>(dynamic_cast<T*>(picked));
    return true;
  }
  static void Copy(const Ref<T>& rFrom, Ref<T>& rTo, const CloneMap& rMap) { rTo = rMap.Remap(rFrom); }

 private:
  static bool IsWanted(const Component& rComponent) {
    if constexpr (std::is_same_v<T, Component>) {
      return true;
    } else {
      return dynamic_cast<const T*>(&rComponent) != nullptr;
    }
  }
};

template <>
struct FieldCodec<TemplateRef> : PlainCopy<TemplateRef> {
  static bool Read(const Json& rValue, TemplateRef& rOut, FieldReader& rReader) {
    return codec::ReadTemplate(rValue, rOut, rReader);
  }
};

template <>
struct FieldCodec<TableRef> : PlainCopy<TableRef> {
  static bool Read(const Json& rValue, TableRef& rOut, FieldReader& rReader) { return codec::ReadTable(rValue, rOut, rReader); }
};

// Assets of a kind registered with RegisterAssetKind<T> (resources_store.h), e.g. sprites.
template <class T>
struct FieldCodec<std::shared_ptr<const T>> : PlainCopy<std::shared_ptr<const T>> {
  static bool Read(const Json& rValue, std::shared_ptr<const T>& rOut, FieldReader& rReader) {
    std::shared_ptr<const void> asset;
    if (!codec::ReadAsset(rValue, std::type_index(typeid(T)), asset, rReader)) return false;
    rOut = std::static_pointer_cast<const T>(asset);
    return true;
  }
};

}  // namespace eng
