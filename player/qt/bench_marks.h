// Bench-only timeline marks: with CORVELLA_BENCH_MARKS set, each mark writes
// "mark PID NAME MS CPU" (MS on the monotonic clock, CPU the processor time
// the process has used so far, in ms) to standard error, so a run can be laid
// out from execve to the first frame across both processes, and the work
// told apart from waiting for a core on a loaded machine.
// Unset, a mark costs one test of a cached flag.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace corvella::player {

inline bool BenchMarksOn() {
  static const bool on = std::getenv("CORVELLA_BENCH_MARKS") != nullptr;
  return on;
}

inline void BenchMark(const char* name) {
  if (!BenchMarksOn()) return;
  timespec now{}, used{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
  char line[160];
  const int n = std::snprintf(line, sizeof line, "mark %d %s %.2f %.2f\n", int(::getpid()), name,
                              double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6,
                              double(used.tv_sec) * 1e3 + double(used.tv_nsec) / 1e6);
  if (n > 0) (void)!::write(2, line, std::size_t(n));
}

}  // namespace corvella::player
