#include "app/decimal_text.h"

#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace app {

bool ReadDecimalByStrtod(std::string_view rText, double& rValue) {
  if (rText.empty()) return false;
  // What from_chars refuses and strtod takes: leading space, '+', hexadecimal.
  const char lead = rText.front();
  if (lead == ' ' || lead == '\t' || lead == '\n' || lead == '\r' || lead == '\f' || lead == '\v' || lead == '+') return false;
  if (rText.find_first_of("xX") != std::string_view::npos) return false;
  const std::string text(rText);  // strtod needs the terminating zero
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return false;
  // Past a double's range (overflow to infinity, underflow to zero), which from_chars refuses too; a
  // result that is merely denormal it takes.
  if (errno == ERANGE && (value == 0.0 || std::isinf(value))) return false;
  rValue = value;
  return true;
}

bool ReadDecimal(std::string_view rText, double& rValue) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  double value = 0.0;
  const auto [ptr, error] = std::from_chars(rText.data(), rText.data() + rText.size(), value);
  if (error != std::errc() || ptr != rText.data() + rText.size()) return false;
  rValue = value;
  return true;
#else
  return ReadDecimalByStrtod(rText, rValue);
#endif
}

}  // namespace app
