#include "sdk/utc_time.h"

#include <cstdio>
#include <ctime>

namespace sdk {

std::string FormatUtcIso8601(std::chrono::system_clock::time_point rTime) {
  using namespace std::chrono;
  // Floor, not truncate, so times before 1970 still get milliseconds in 0..999.
  const auto milliseconds = floor<std::chrono::milliseconds>(rTime.time_since_epoch());
  const auto seconds = floor<std::chrono::seconds>(milliseconds);
  const int millis = static_cast<int>((milliseconds - seconds).count());
  const std::time_t whole = static_cast<std::time_t>(seconds.count());
  std::tm utc{};
  gmtime_r(&whole, &utc);
  char text[96];  // roomy enough for any int the warning assumes, not just four-digit years
  std::snprintf(text, sizeof(text), "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
  return text;
}

}  // namespace sdk
