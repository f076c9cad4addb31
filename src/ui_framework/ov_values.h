// Type-erased values of the view framework: the contents of an OV_ViewData bag and of an EventArg.
// A value is a std::any holding exactly what the caller passed, with three conversions made when it
// is stored so that reading it back is predictable:
//   - nullptr becomes the empty value ("none");
//   - a C string (literal or char pointer) becomes a std::string (a null char pointer becomes none);
//   - a closure with one call signature (a non-generic lambda) becomes the std::function of that
//     signature, so `GetValue<std::function<void()>>` finds a lambda passed as `[] { ... }`.
// Reading (`ValueAs<T>`): none gives T{} (none for pointers and functions, zero or false otherwise);
// a value of another type is a caller's mistake: an error line names both types and T{} is returned.
#pragma once

#include <any>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace ov_detail {

// "eng::UiText" for the type; "UiText" for its short form (namespaces of the outer name dropped).
std::string FullTypeName(const std::type_info& rType);
std::string ShortTypeName(const std::type_info& rType);

template <class T>
struct IsStdFunction : std::false_type {};
template <class TSignature>
struct IsStdFunction<std::function<TSignature>> : std::true_type {};

// The call signature of a closure type with exactly one non-template call operator.
template <class TMember>
struct CallOperatorSignature;
template <class TClass, class TResult, class... TArgs>
struct CallOperatorSignature<TResult (TClass::*)(TArgs...) const> {
  using Type = TResult(TArgs...);
};
template <class TClass, class TResult, class... TArgs>
struct CallOperatorSignature<TResult (TClass::*)(TArgs...)> {
  using Type = TResult(TArgs...);
};
template <class TClass, class TResult, class... TArgs>
struct CallOperatorSignature<TResult (TClass::*)(TArgs...) const noexcept> {
  using Type = TResult(TArgs...);
};
template <class TClass, class TResult, class... TArgs>
struct CallOperatorSignature<TResult (TClass::*)(TArgs...) noexcept> {
  using Type = TResult(TArgs...);
};

template <class T>
concept ClosureWithOneSignature = std::is_class_v<T> && !IsStdFunction<T>::value && requires { &T::operator(); };

template <class T>
std::any MakeValue(T&& rValue) {
  using Decayed = std::decay_t<T>;
  if constexpr (std::is_same_v<Decayed, std::any>) {
    return std::forward<T>(rValue);
  } else if constexpr (std::is_same_v<Decayed, std::nullptr_t>) {
    return {};
  } else if constexpr (std::is_array_v<std::remove_reference_t<T>> &&
                       (std::is_same_v<Decayed, const char*> || std::is_same_v<Decayed, char*>)) {
    return std::string(rValue);
  } else if constexpr (std::is_same_v<Decayed, const char*> || std::is_same_v<Decayed, char*>) {
    if (rValue == nullptr) return {};
    return std::string(rValue);
  } else if constexpr (ClosureWithOneSignature<Decayed>) {
    using Signature = typename CallOperatorSignature<decltype(&Decayed::operator())>::Type;
    return std::function<Signature>(std::forward<T>(rValue));
  } else {
    return Decayed(std::forward<T>(rValue));
  }
}

// Logs the wrong-kind read: "<rOwner>: value <index> holds <stored>, read as <asked>".
void ReportWrongKind(std::string_view rOwner, size_t rIndex, const std::type_info& rStored, const std::type_info& rAsked);

template <class T>
T ValueAs(const std::any& rValue, std::string_view rOwner, size_t rIndex) {
  static_assert(std::is_default_constructible_v<T>, "GetValue<T> needs a T that has an empty value");
  if (!rValue.has_value()) return T{};
  if (const T* typed = std::any_cast<T>(&rValue)) return *typed;
  ReportWrongKind(rOwner, rIndex, rValue.type(), typeid(T));
  return T{};
}

}  // namespace ov_detail
