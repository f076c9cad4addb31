// Numbers in scripts: the strtod reading the browser build uses must take and refuse exactly what
// from_chars does, value for value.
#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <vector>

#include "app/decimal_text.h"

namespace {

TEST(DecimalText, TheStrtodReadingTakesAndRefusesWhatFromCharsDoes) {
  const std::vector<std::string> texts = {
      "0", "1", "-1", "0.5", ".5", "5.", "100.1", "1e3", "1E-3", "-0", "2.5e+2", "123456789012345678901234567890",
      "inf", "-inf", "nan", "infinity", "1e400", "-1e400", "1e-400", "1e-310", "",
      " 1", "1 ", "+1", "0x10", "0X1p3", "1,5", "1.2.3", "e5", "-", "--1", "1e", "abc", "12abc"};
  for (const std::string& text : texts) {
    double wanted = -7.0;
    const auto [ptr, error] = std::from_chars(text.data(), text.data() + text.size(), wanted);
    const bool takes = error == std::errc() && ptr == text.data() + text.size();
    double got = -7.0;
    EXPECT_EQ(app::ReadDecimalByStrtod(text, got), takes) << "'" << text << "'";
    if (!takes) {
      EXPECT_EQ(got, -7.0) << "'" << text << "': a refusal leaves the value alone";
    } else if (wanted == wanted) {  // not NaN
      EXPECT_EQ(got, wanted) << "'" << text << "'";
    }
  }
}

}  // namespace
