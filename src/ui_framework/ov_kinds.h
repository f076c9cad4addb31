// Kinds of bound fields: what a binding fetches from the node at its path, resolved from the field's
// C++ type at compile time so that no run-time reflection is needed.
//   eng::SceneObject* / eng::Ref<eng::SceneObject>  -> the node's scene object
//   eng::Transform*                                 -> the node's transform
//   T* / eng::Ref<T>, T a component type            -> the first T on the node's own object
//   I*, I a polymorphic class that is not a component (an interface components implement)
//                                                   -> the first component on the node that is an I
//   anything else                                   -> unsupported: fetching logs an error, gives none
// A list field is a std::vector (or a class derived from one) of one of these.
// Fetched values travel as void* that always point to exactly the kind's type (never a base), and
// are only turned back into that type; they are valid during the binding pass.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/scene_object.h"
#include "engine/transform.h"

enum class EBindKind { SceneObject, Transform, Component, Interface, Unsupported };

struct OV_KindInfo {
  EBindKind category = EBindKind::Unsupported;
  const std::type_info* type = nullptr;       // the kind itself (the pointee), or the field's type
  void* (*fetch)(eng::SceneObject&) = nullptr;  // nullptr for an unsupported kind

  std::string ShortName() const;
  std::string FullName() const;
};

namespace ov_detail {

template <class T>
struct PointerKind {
  using Kind = void;
  static constexpr bool kIsPointer = false;
};
template <class T>
struct PointerKind<T*> {
  using Kind = std::remove_const_t<T>;
  static constexpr bool kIsPointer = true;
};
template <class T>
struct PointerKind<eng::Ref<T>> {
  using Kind = std::remove_const_t<T>;
  static constexpr bool kIsPointer = true;
};

template <class TKind>
constexpr EBindKind CategoryOf() {
  if constexpr (std::is_same_v<TKind, eng::SceneObject>) {
    return EBindKind::SceneObject;
  } else if constexpr (std::is_same_v<TKind, eng::Transform>) {
    return EBindKind::Transform;
  } else if constexpr (std::is_class_v<TKind> && std::is_base_of_v<eng::Component, TKind>) {
    return EBindKind::Component;
  } else if constexpr (std::is_class_v<TKind> && std::is_polymorphic_v<TKind>) {
    return EBindKind::Interface;
  } else {
    return EBindKind::Unsupported;
  }
}

// Everything a binding needs to know about one field (or list element) type F.
template <class F>
struct FieldKind {
  using Kind = typename PointerKind<F>::Kind;
  static constexpr EBindKind kCategory = PointerKind<F>::kIsPointer ? CategoryOf<Kind>() : EBindKind::Unsupported;

  static void* Fetch(eng::SceneObject& rNode) {
    if constexpr (kCategory == EBindKind::SceneObject) {
      return static_cast<void*>(&rNode);
    } else if constexpr (kCategory == EBindKind::Transform) {
      return static_cast<void*>(&rNode.GetTransform());
    } else if constexpr (kCategory == EBindKind::Component || kCategory == EBindKind::Interface) {
      return static_cast<void*>(rNode.GetComponent<Kind>());
    } else {
      return nullptr;
    }
  }
  static OV_KindInfo Info() {
    if constexpr (kCategory == EBindKind::Unsupported) {
      return {kCategory, &typeid(F), nullptr};
    } else {
      return {kCategory, &typeid(Kind), &Fetch};
    }
  }
  // rValue came from Fetch of this kind.
  static F FromFetched(void* rValue) {
    if constexpr (kCategory == EBindKind::Unsupported) {
      return F{};
    } else {
      return F(static_cast<Kind*>(rValue));
    }
  }
};

// List fields: std::vector<E> or a class derived from one.
template <class F, class = void>
struct ListKind {
  static constexpr bool kIsList = false;
  using Element = void;
};
template <class F>
struct ListKind<F, std::void_t<typename F::value_type, typename F::allocator_type>> {
  static constexpr bool kIsList =
      std::is_base_of_v<std::vector<typename F::value_type, typename F::allocator_type>, F>;
  using Element = typename F::value_type;
};

}  // namespace ov_detail
