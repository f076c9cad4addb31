// Heap allocation count of the benchmark binary, for benchmarks whose goal is "no allocation per
// frame". alloc_counter.cpp replaces the global operator new once for the whole binary (it counts,
// then calls malloc); a C++ program may replace it only once, so no other bench file may define its
// own. Read the count before and after a timed loop and report the difference per iteration.
#pragma once

namespace benchalloc {

long long Allocations();

}  // namespace benchalloc
