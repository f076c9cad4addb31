// This thread's CPU clock in seconds, for benchmarks that time single steps or frames inside a
// timed loop: unlike the wall clock it does not count the time the thread waits or is preempted
// on a busy machine.
#pragma once

#include <ctime>

namespace benchclock {

inline double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

}  // namespace benchclock
