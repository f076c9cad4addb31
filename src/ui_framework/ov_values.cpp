/*
 * Makes readable names from run-time type information and uses them to report a value read as the
 * wrong type.
 */
#include "ui_framework/ov_values.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/log.h"

namespace ov_detail {

std::string FullTypeName(const std::type_info& rType) {
  int status = 0;
  // The demangler allocates its result with malloc, so it must be released with free, not delete.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(rType.name(), nullptr, nullptr, &status), std::free);
  // Falls back to the raw name when demangling fails.
  if (status != 0 || demangled == nullptr) return rType.name();
  return demangled.get();
}

std::string ShortTypeName(const std::type_info& rType) {
  const std::string full = FullTypeName(rType);
  // The last "::" outside template arguments starts the short name.
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i < full.size(); ++i) {
    const char c = full[i];
    if (c == '<' || c == '(') ++depth;
    if (c == '>' || c == ')') --depth;
    // For "ui::Box<eng::Item>" start becomes 4 and the result is "Box<eng::Item>"; the inner "::"
    // is at depth 1 and ignored.
    if (depth == 0 && c == ':' && i + 1 < full.size() && full[i + 1] == ':') start = i + 2;
  }
  return full.substr(start);
}

void ReportWrongKind(std::string_view rOwner, size_t rIndex, const std::type_info& rStored, const std::type_info& rAsked) {
  eng::Log::Error(std::string(rOwner) + ": value " + std::to_string(rIndex) + " holds " + FullTypeName(rStored) +
                  ", read as " + FullTypeName(rAsked));
}

}  // namespace ov_detail
