// The console line of a log entry: level, message and context, with outside text made harmless.
#include <gtest/gtest.h>

#include "engine/log.h"

namespace enginetest {
namespace {

TEST(ConsoleLine, NamesLevelAndContextAndEscapesControlBytes) {
  struct Case {
    eng::LogLine line;
    const char* shown;
  };
  const Case cases[] = {
      {{eng::ELogLevel::Info, "random seed 7", "", 0}, "[info] random seed 7"},
      {{eng::ELogLevel::Error, "missing sprite", "Coin", 3}, "[error] missing sprite (Coin)"},
      // A document's name with an escape sequence that would retitle the terminal, and one in the
      // object's name: both written out as bytes.
      {{eng::ELogLevel::Error, "cannot load 'Sprites/\x1b]0;owned\x07'", "Bad\x1b[2J", 1},
       "[error] cannot load 'Sprites/\\x1b]0;owned\\x07' (Bad\\x1b[2J)"},
      {{eng::ELogLevel::Warning, "two\nlines", "", 0}, "[warning] two\\x0alines"},
      {{eng::ELogLevel::Info, "caf\xc3\xa9 \xff", "", 0}, "[info] caf\xc3\xa9 \\xff"},
  };
  for (const Case& c : cases) EXPECT_EQ(eng::ConsoleLine(c.line), c.shown);
}

}  // namespace
}  // namespace enginetest
