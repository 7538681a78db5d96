#pragma once
// Rows spread over the cores on the thread team (thread_team.h), whose threads stay alive between
// calls; OpenMP only tells how many threads to use. Work too small to repay the hand-over (about
// a millisecond) stays on the calling thread.
//
// Errors: a body may throw. The first exception on any thread stops the rows not yet begun and
// is thrown again on the calling thread after the loop, as it would be without threads.
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <type_traits>
#include <utility>

#include "platform/first_error.h"
#include "platform/thread_team.h"

// Bytes (or positions) of work below which a call runs on one thread.
inline constexpr std::size_t kParallelMinWork = std::size_t{1} << 18;

// How many threads a call with that much work uses: 1, or every thread OpenMP may use now
// (OMP_NUM_THREADS and omp_set_num_threads lower it). Inside a parallel region or the team's
// work always 1.
inline int RowThreads(std::size_t work) {
  if (work < kParallelMinWork || InThreadTeam() || omp_in_parallel()) return 1;
  return omp_get_max_threads();
}

// Calls body(y) for every y in [0, rows), in slices over the threads. The body must touch only
// its own rows.
template <class TBody>
void ForEachRow(int rows, std::size_t workPerRow, TBody&& body) {
  const int threads = rows > 1 ? RowThreads(workPerRow * static_cast<std::size_t>(rows)) : 1;
  if (threads <= 1) {
    for (int y = 0; y < rows; ++y) body(y);
    return;
  }
  TFirstError error;
  RunOnTeam(threads, [&](int t) {
    const int end = static_cast<int>(static_cast<long long>(rows) * (t + 1) / threads);
    for (int y = static_cast<int>(static_cast<long long>(rows) * t / threads); y < end; ++y)
      if (!error.Failed()) error.Run([&] { body(y); });
  });
  error.Rethrow();
}

// How many bands ForEachBand makes of that work.
inline int RowBands(int rows, std::size_t workPerRow) {
  return rows > 1 ? RowThreads(workPerRow * static_cast<std::size_t>(rows)) : 1;
}

// Calls body(begin, end), or body(band, begin, end), for `bands` consecutive bands of rows, one
// band per thread, for work that carries a running state from row to row within a band. A caller
// that keeps something per band counts the bands once (RowBands) and hands the count to every
// pass, so that the passes cut the rows alike.
template <class TBody>
void ForBands(int bands, int rows, TBody&& body) {
  bands = std::max(1, bands);
  auto run = [&](int band) {
    const int begin = static_cast<int>(static_cast<long long>(rows) * band / bands);
    const int end = static_cast<int>(static_cast<long long>(rows) * (band + 1) / bands);
    if constexpr (std::is_invocable_v<TBody, int, int, int>)
      body(band, begin, end);
    else
      body(begin, end);
  };
  if (bands == 1) {
    run(0);
    return;
  }
  TFirstError error;
  RunOnTeam(bands, [&](int band) {
    if (!error.Failed()) error.Run([&] { run(band); });
  });
  error.Rethrow();
}

// ForBands with as many bands as that work repays.
template <class TBody>
void ForEachBand(int rows, std::size_t workPerRow, TBody&& body) {
  ForBands(RowBands(rows, workPerRow), rows, std::forward<TBody>(body));
}

// Rows handed out in order from one counter to every thread. `makeRow(caller)` runs once on each
// thread and gives the callable that builds a row there (with its own buffers); after each row
// the calling thread, and only it, runs `afterCallerRow(finishedRows)`, which returns false to
// stop every thread after the row it has in hand. Once no row is left to hand out, the calling
// thread goes on calling it as the others finish theirs, so progress runs to the end and
// messages keep flowing. Returns false when stopped that way; an exception on any thread stops
// the others.
template <class TMakeRow, class TAfterRow>
bool ShareRows(int rows, int threads, TMakeRow&& makeRow, TAfterRow&& afterCallerRow) {
  std::atomic<int> next{0}, finished{0};
  std::atomic<bool> stop{false}, stopped{false};
  // Bumped after every row of another thread and when one stops: the caller sleeps on it once it
  // has no row of its own left, instead of spinning on the others.
  std::atomic<unsigned> news{0};
  auto announce = [&] {
    news.fetch_add(1, std::memory_order_release);
    news.notify_one();
  };
  auto work = [&](bool caller) {
    auto row = makeRow(caller);
    int heard = 0;  // the caller's last count
    auto tell = [&](int done) {
      heard = done;
      if (!afterCallerRow(done)) stopped = stop = true;
    };
    while (!stop.load(std::memory_order_relaxed)) {
      const int y = next.fetch_add(1, std::memory_order_relaxed);
      if (y >= rows) break;
      row(y);
      const int done = finished.fetch_add(1, std::memory_order_relaxed) + 1;
      if (caller)
        tell(done);
      else
        announce();
    }
    // The rows finished elsewhere, to the last one, even when the others took them all.
    while (caller && !stop.load() && heard < rows) {
      const unsigned seen = news.load(std::memory_order_acquire);
      const int done = finished.load();
      if (done == heard)
        news.wait(seen);
      else
        tell(done);
    }
  };
  if (threads <= 1 || rows <= 1) {
    work(true);
    return !stopped;
  }
  TFirstError error;
  RunOnTeam(threads, [&](int t) {
    if (!error.Run([&] { work(t == 0); })) {
      stop = true;
      announce();
    }
  });
  error.Rethrow();
  return !stopped;
}
