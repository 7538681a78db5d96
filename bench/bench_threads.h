#pragma once
// Per-stage figures with one thread and with every core: the benchmark's "threads" argument (0 =
// every core OpenMP offers) is set for the run and the old count restored after it. Such
// benchmarks report wall time (UseRealTime), since the process CPU time adds up the threads.
#include <omp.h>

struct TBenchThreads {
  int old = omp_get_max_threads();
  explicit TBenchThreads(long n) {
    omp_set_num_threads(n > 0 ? static_cast<int>(n) : omp_get_num_procs());
  }
  ~TBenchThreads() { omp_set_num_threads(old); }
  TBenchThreads(const TBenchThreads&) = delete;
  TBenchThreads& operator=(const TBenchThreads&) = delete;
};
