#include "platform/parallel_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/dib.h"
#include "platform/png_palette.h"

namespace {

// Runs with a fixed number of threads, whatever the machine has, and restores the old count.
struct TThreads {
  int old = omp_get_max_threads();
  explicit TThreads(int n) { omp_set_num_threads(n); }
  ~TThreads() { omp_set_num_threads(old); }
};

constexpr std::size_t kBigRow = kParallelMinWork;  // one row is enough to go parallel

// Waits, bounded, until `flag` is set; a broken ShareRows fails the test instead of hanging it.
void AwaitFlag(const std::atomic<bool>& flag) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!flag && std::chrono::steady_clock::now() < end) std::this_thread::yield();
  EXPECT_TRUE(flag.load()) << "the calling thread never got to its row";
}

TEST(ShareRowsTest, EveryRowOnceAndOnlyTheCallingThreadHearsOfRowsToTheEnd) {
  TThreads four(4);
  const auto me = std::this_thread::get_id();
  // `callerFirst`: on two threads, the other one holds its row until the caller has finished
  // one, so the last row finishes there (unless the caller takes them all before it starts).
  const struct {
    int rows;
    bool callerFirst;
  } cases[] = {{1, false}, {2, false}, {7, false}, {1000, false}, {2, true}, {3, true}};
  for (const auto& c : cases) {
    std::vector<std::atomic<int>> seen(c.rows);
    std::vector<int> heard;  // only the calling thread writes it
    std::atomic<bool> elsewhere{false}, callerDone{false};
    const bool whole = ShareRows(
        c.rows, c.callerFirst ? 2 : RowThreads(kBigRow),
        [&](bool caller) {
          EXPECT_EQ(caller, std::this_thread::get_id() == me);
          return [&, caller](int y) {
            if (!caller && c.callerFirst) AwaitFlag(callerDone);
            seen[y]++;
          };
        },
        [&](int finished) {
          if (std::this_thread::get_id() != me) elsewhere = true;
          heard.push_back(finished);
          callerDone = true;
          return true;
        });
    const std::string name = std::to_string(c.rows) + " rows" + (c.callerFirst ? ", caller first" : "");
    EXPECT_TRUE(whole) << name;
    for (int y = 0; y < c.rows; ++y) ASSERT_EQ(seen[y].load(), 1) << name << ", row " << y;
    EXPECT_FALSE(elsewhere.load()) << name;
    ASSERT_FALSE(heard.empty()) << name;
    EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end())) << name << ": finished rows only grow";
    EXPECT_GE(heard.front(), 1) << name;
    EXPECT_EQ(heard.back(), c.rows) << name << ": the caller hears of the last row";
  }
}

// A stop asked after the caller's first row ends every thread after the row in hand: the other
// threads hold their first row until the stop is asked, so at most one row each is finished.
TEST(ShareRowsTest, StopEndsEveryThreadAfterItsRow) {
  for (int threads : {1, 4}) {
    TThreads n(threads);
    std::atomic<int> done{0};
    std::atomic<bool> asked{false};
    const bool whole = ShareRows(
        1000000, RowThreads(kBigRow),
        [&](bool caller) {
          return [&, caller](int) {
            if (!caller) AwaitFlag(asked);
            done++;
          };
        },
        [&](int) {
          asked = true;
          return false;
        });
    EXPECT_FALSE(whole);
    EXPECT_GE(done.load(), 1) << threads << " threads";
    EXPECT_LE(done.load(), threads) << threads << " threads";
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

namespace {

// Bands of rows indexed on their own threads must give the table and indices of one pass: colours
// in the order the rows first show them, also when a colour first shows in a later band.
TEST(ParallelPaletteTest, BandsGiveTheTableOfOnePass) {
  struct Case {
    const char* name;
    int colours;  // distinct colours in the picture
    bool later;   // the last rows bring colours the first rows lack
  } cases[] = {{"2 colours", 2, false},
               {"16 colours, new ones at the bottom", 16, true},
               {"256 colours, new ones at the bottom", 256, true},
               {"257 colours", 257, true}};
  for (const Case& c : cases) {
    TDIB picture;
    picture.SetSize(500, 400, 24);
    std::uint32_t seed = 7;
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 500; ++x) {
        seed = seed * 134775813u + 1u;
        const int range = c.later && y < 300 ? std::max(1, c.colours / 2) : c.colours;
        const int k = static_cast<int>((static_cast<std::uint64_t>(seed) * range) >> 32);
        std::uint8_t* p = picture.ScanLine(y) + 3 * x;
        p[0] = static_cast<std::uint8_t>(k * 37), p[1] = static_cast<std::uint8_t>(k);
        p[2] = static_cast<std::uint8_t>(9 + k / 256);
      }
    // Bytes around the indices start as anything and end as 0.
    std::vector<std::uint8_t> oneIndices(501 * 400, 0xAA), manyIndices(501 * 400, 0x55);
    std::vector<TColor> oneColours, manyColours;
    bool oneOk, manyOk;
    {
      TThreads n(1);
      oneOk = IndexColours(picture, oneIndices.data(), oneColours, 501, 1);
    }
    {
      TThreads n(4);
      manyOk = IndexColours(picture, manyIndices.data(), manyColours, 501, 1);
    }
    ASSERT_EQ(oneOk, c.colours <= 256) << c.name;
    ASSERT_EQ(manyOk, oneOk) << c.name;
    if (!oneOk) continue;
    EXPECT_EQ(manyColours, oneColours) << c.name;
    EXPECT_EQ(manyIndices, oneIndices) << c.name;
    for (int y = 0; y < 400; ++y) ASSERT_EQ(oneIndices[y * 501], 0) << c.name << ", row " << y;
    EXPECT_EQ(oneColours.size(), static_cast<std::size_t>(c.colours)) << c.name;
  }
}

}  // namespace
