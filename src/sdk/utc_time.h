// Wall-clock timestamps for the SDK's records: ISO-8601 in UTC with milliseconds,
// "2024-05-01T09:30:12.345Z", so lines from different machines and time zones sort as text.
#pragma once

#include <chrono>
#include <string>

namespace sdk {

std::string FormatUtcIso8601(std::chrono::system_clock::time_point rTime);

}  // namespace sdk
