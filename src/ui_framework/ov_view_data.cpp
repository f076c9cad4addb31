/*
 * Bounds-checked untyped reads beneath both records' typed GetValue<T>; a bad index yields one
 * shared empty std::any, which ValueAs turns into T{}.
 */
#include "ui_framework/ov_view_data.h"

#include "engine/log.h"

namespace {

const std::any& EmptyValue() {
  // Static, since callers get a reference that must outlive the call.
  static const std::any empty;
  return empty;
}

}  // namespace

const std::any& OV_ViewData::GetValue(int rIndex) const {
  if (rIndex < 0 || static_cast<size_t>(rIndex) >= values.size()) {
    eng::Log::Error("OV_ViewData '" + code + "': no value at index " + std::to_string(rIndex) + " (it holds " +
                    std::to_string(values.size()) + ")");
    return EmptyValue();
  }
  return values[static_cast<size_t>(rIndex)];
}

const std::any& EventArg::GetValue(int rIndex) const {
  // Tested before the cast below, where -1 would become a huge index and pass silently as past the
  // end.
  if (rIndex < 0) {
    eng::Log::Error("EventArg: negative value index " + std::to_string(rIndex));
    return EmptyValue();
  }
  if (static_cast<size_t>(rIndex) >= values.size()) return EmptyValue();
  return values[static_cast<size_t>(rIndex)];
}
