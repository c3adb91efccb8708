#pragma once
// Timing for the benchmark programs.

#include <chrono>

// Seconds per call of fn, repeated for at least 0.3 s.
template <class F>
double BenchTime(F fn) {
  using Clock = std::chrono::steady_clock;
  unsigned runs = 0;
  Clock::time_point start = Clock::now();
  double elapsed;
  do {
    fn();
    ++runs;
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  } while (elapsed < 0.3);
  return elapsed / runs;
}
