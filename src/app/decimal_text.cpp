#include "app/decimal_text.h"

#include <charconv>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

namespace app {

bool ReadDecimal(std::string_view rText, double& rValue) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  double value = 0.0;
  const auto [ptr, error] = std::from_chars(rText.data(), rText.data() + rText.size(), value);
  if (error != std::errc() || ptr != rText.data() + rText.size()) return false;
  rValue = value;
  return true;
#else
  if (rText.empty()) return false;
  // What from_chars refuses and strtod takes.
  const char lead = rText.front();
  if (lead == ' ' || lead == '\t' || lead == '\n' || lead == '\r' || lead == '\f' || lead == '\v' || lead == '+') return false;
  if (rText.find_first_of("xX") != std::string_view::npos) return false;
  const std::string text(rText);  // strtod needs the terminating zero
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return false;
  if (errno == ERANGE && (value > 1.0 || value < -1.0)) return false;  // overflow; underflow reads as 0 or a denormal, as from_chars
  rValue = value;
  return true;
#endif
}

}  // namespace app
