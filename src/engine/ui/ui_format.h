// Number formatting for the UI module's error lines ("(0.5, 1)"), kept out of the public headers.
#pragma once

#include <string>

#include <glm/glm.hpp>

namespace eng {

std::string FormatNumber(float rValue);
std::string FormatVec(glm::vec2 rValue);
std::string FormatVec(glm::vec4 rValue);

}  // namespace eng
