#include "platform/parallel_rows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/dib.h"

namespace {

// Runs with a fixed number of threads, whatever the machine has, and restores the old count.
struct TThreads {
  int old = omp_get_max_threads();
  explicit TThreads(int n) { omp_set_num_threads(n); }
  ~TThreads() { omp_set_num_threads(old); }
};

constexpr std::size_t kBigRow = kParallelMinWork;  // one row is enough to go parallel

TEST(ShareRowsTest, EveryRowOnceAndOnlyTheCallingThreadHearsOfRowsToTheEnd) {
  TThreads four(4);
  const auto me = std::this_thread::get_id();
  for (int rows : {1, 2, 7, 1000}) {
    std::vector<std::atomic<int>> seen(rows);
    std::atomic<int> callerRows{0}, heard{0}, lastFinished{0};
    std::atomic<bool> elsewhere{false};
    const bool whole = ShareRows(
        rows, RowThreads(kBigRow),
        [&](bool caller) {
          EXPECT_EQ(caller, std::this_thread::get_id() == me);
          return [&, caller](int y) {
            seen[y]++;
            if (caller) callerRows++;
          };
        },
        [&](int finished) {
          if (std::this_thread::get_id() != me) elsewhere = true;
          EXPECT_GE(finished, lastFinished.load()) << "finished rows only grow";
          lastFinished = finished;
          heard++;
          return true;
        });
    EXPECT_TRUE(whole);
    for (int y = 0; y < rows; ++y) ASSERT_EQ(seen[y].load(), 1) << rows << " rows, row " << y;
    EXPECT_FALSE(elsewhere.load());
    EXPECT_GE(heard.load(), callerRows.load());
    EXPECT_LE(lastFinished.load(), rows);
  }
}

// A stop asked after the caller's first row ends every thread after the row in hand, long before
// the rows run out (a million rows of about a microsecond each).
TEST(ShareRowsTest, StopEndsEveryThreadAfterItsRow) {
  for (int threads : {1, 4}) {
    TThreads n(threads);
    std::atomic<int> done{0};
    const bool whole = ShareRows(
        1000000, RowThreads(kBigRow),
        [&](bool) {
          return [&](int) {
            volatile int spin = 0;
            for (int i = 0; i < 300; ++i) spin = spin + i;
            done++;
          };
        },
        [&](int) { return false; });
    EXPECT_FALSE(whole);
    EXPECT_LT(done.load(), 500000) << threads << " threads";
    if (threads == 1) EXPECT_EQ(done.load(), 1);
  }
}

TEST(ShareRowsTest, AnExceptionOnAnyThreadLeavesThroughTheCaller) {
  TThreads four(4);
  for (int bad : {0, 3, 999}) {
    std::atomic<int> done{0};
    EXPECT_THROW(ShareRows(
                     1000, RowThreads(kBigRow),
                     [&](bool) {
                       return [&](int y) {
                         if (y == bad) throw std::runtime_error("row");
                         done++;
                       };
                     },
                     [](int) { return true; }),
                 std::runtime_error)
        << bad;
  }
}

TEST(ShareRowsTest, SmallWorkAndNestedCallsStayOnOneThread) {
  TThreads four(4);
  EXPECT_EQ(RowThreads(kParallelMinWork - 1), 1);
  EXPECT_EQ(RowThreads(kParallelMinWork), 4);
  int inner = 0;
#pragma omp parallel num_threads(2)
  {
#pragma omp single
    inner = RowThreads(kBigRow);
  }
  EXPECT_EQ(inner, 1);
}

// The blur carries sums from row to row; bands must start their own sums exactly.
TEST(ParallelBlurTest, BandsGiveThePicturesOfOneThread) {
  for (int bits : {8, 24})
    for (int radius : {1, 4, 40, 700}) {
      TDIB picture;
      TColorTable table{};
      for (int i = 0; i < 256; ++i)
        table[i] = TRGBQuad{static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(255 - i),
                            static_cast<std::uint8_t>(i * i), 0};
      picture.SetColorTable(table);
      picture.SetSize(701, 613, bits);
      for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width() * bits / 8; ++x)
          picture.ScanLine(y)[x] = static_cast<std::uint8_t>((x * 131 + y * 71 + x * y) % 251);
      TDIB one = picture, many = picture;
      {
        TThreads n(1);
        one.Blur(radius);
      }
      {
        TThreads n(5);
        many.Blur(radius);
      }
      ASSERT_TRUE(one == many) << bits << " bits, radius " << radius;
    }
}

}  // namespace
