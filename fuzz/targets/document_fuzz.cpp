// libFuzzer program over fuzzentry::RunDocument (fuzz_entries.h); a broken promise aborts like a crash.
#include <cstdio>
#include <cstdlib>

#include "entries/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* rData, size_t rSize) {
  const fuzzentry::Outcome outcome = fuzzentry::RunDocument(std::span<const uint8_t>(rData, rSize));
  if (!outcome.broken.empty()) {
    std::fprintf(stderr, "broken promise: %s\n", outcome.broken.c_str());
    std::abort();
  }
  return 0;
}
