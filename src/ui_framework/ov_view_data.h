// The two records that carry data between views.
//   OV_ViewData: a named bag of values handed to a view when it opens (the trailing values of every
//     open); the module connector maps the bags of one open by `code` for its modules.
//   EventArg: the argument list of one UI event, shared by every handler of one send.
// Values are type-erased (see ov_values.h for what is stored and how it reads back) and kept in the
// order given. Reading past the end: OV_ViewData logs an error (the caller asked for a value the open
// did not carry) and gives T{}; EventArg gives T{} silently, as an event may carry fewer values than
// a handler reads. A negative index is an error for both. Plain values; copy freely.
#pragma once

#include <any>
#include <type_traits>
#include <string>
#include <utility>
#include <vector>

#include "ui_framework/ov_values.h"

class OV_ViewData {
 public:
  template <class... TValues>
  explicit OV_ViewData(std::string rCode, TValues&&... rValues)
      : code(std::move(rCode)), values{ov_detail::MakeValue(std::forward<TValues>(rValues))...} {}

  // The value at rIndex as a T; none gives T{}.
  template <class T>
  T GetValue(int rIndex = 0) const {
    const std::any& value = GetValue(rIndex);
    return ov_detail::ValueAs<T>(value, "OV_ViewData '" + code + "'", static_cast<size_t>(rIndex < 0 ? 0 : rIndex));
  }
  // The value at rIndex, untyped; the empty value (and an error line) for an index outside the list.
  const std::any& GetValue(int rIndex = 0) const;

  std::string code;
  std::vector<std::any> values;
};

class EventArg;

namespace ov_detail {
// One argument that is itself an EventArg (of any constness or value category) is a copy or a move,
// never a list of one value: without this the value list would win over the copy constructor for a
// non-const EventArg and wrap it, recursing without end.
template <class... TValues>
concept NotOneEventArg = !(sizeof...(TValues) == 1 && (std::is_same_v<std::remove_cvref_t<TValues>, EventArg> && ...));
}  // namespace ov_detail

class EventArg {
 public:
  template <class... TValues>
    requires ov_detail::NotOneEventArg<TValues...>
  explicit EventArg(TValues&&... rValues) : values{ov_detail::MakeValue(std::forward<TValues>(rValues))...} {}

  // The value at rIndex as a T; an index at or past the end, or none, gives T{}.
  template <class T>
  T GetValue(int rIndex = 0) const {
    const std::any& value = GetValue(rIndex);
    return ov_detail::ValueAs<T>(value, "EventArg", static_cast<size_t>(rIndex < 0 ? 0 : rIndex));
  }
  const std::any& GetValue(int rIndex = 0) const;

  std::vector<std::any> values;
};
