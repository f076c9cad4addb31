// Reading a decimal number from text the way std::from_chars does for a double: the whole of the
// text or nothing, no leading spaces or '+', no hexadecimal, the C locale's '.'. Where the standard
// library has no from_chars for floating point (the browser build's libc++ 13), strtod does the
// reading under those same rules.
#pragma once

#include <string_view>

namespace app {

// The number that is exactly rText; false (rValue untouched) when rText is not one, in part or whole,
// or is out of a double's range.
bool ReadDecimal(std::string_view rText, double& rValue);

// The strtod reading ReadDecimal falls back on, built everywhere so tests hold it to from_chars.
bool ReadDecimalByStrtod(std::string_view rText, double& rValue);

}  // namespace app
