#include "engine/ui/ui_format.h"

#include <cstdio>

namespace eng {

// One snprintf per value: chains of string + string here trip a false -Wrestrict of g++ 12 at -O3.
std::string FormatNumber(float rValue) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(rValue));
  return buffer;
}

std::string FormatVec(glm::vec2 rValue) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "(%g, %g)", static_cast<double>(rValue.x), static_cast<double>(rValue.y));
  return buffer;
}

std::string FormatVec(glm::vec4 rValue) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "(%g, %g, %g, %g)", static_cast<double>(rValue.x), static_cast<double>(rValue.y),
                static_cast<double>(rValue.z), static_cast<double>(rValue.w));
  return buffer;
}

}  // namespace eng
