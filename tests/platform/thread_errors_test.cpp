// Errors thrown on worker threads reach the caller's thread as the first error, instead of
// ending the program or being replaced by a later one.
#include <gtest/gtest.h>
#include <omp.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/background_job.h"
#include "platform/parallel_rows.h"

namespace {

// Enough work per row that every loop spreads over several threads.
constexpr std::size_t kHeavyRow = kParallelMinWork;
constexpr int kRows = 64, kThrowingRow = 37;

void ThrowOn(int row) {
  if (row == kThrowingRow) throw std::runtime_error("row " + std::to_string(row));
}

class ParallelLoopErrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = omp_get_max_threads();
    omp_set_num_threads(4);  // more threads than cores: the loops still split
  }
  void TearDown() override { omp_set_num_threads(saved_); }
  int saved_ = 1;
};

TEST_F(ParallelLoopErrorTest, ExceptionOfOneRowReachesTheCaller) {
  ASSERT_GT(RowBands(kRows, kHeavyRow), 1) << "the loops would not run in parallel";
  const struct {
    const char* loop;
    std::function<void()> run;
  } loops[] = {
      {"ForEachRow", [] { ForEachRow(kRows, kHeavyRow, [](int y) { ThrowOn(y); }); }},
      {"ForEachBand",
       [] {
         ForEachBand(kRows, kHeavyRow, [](int begin, int end) {
           for (int y = begin; y < end; ++y) ThrowOn(y);
         });
       }},
      {"ShareRows",
       [] {
         ShareRows(
             kRows, 4, [](bool) { return [](int y) { ThrowOn(y); }; },
             [](int) { return true; });
       }},
  };
  for (const auto& loop : loops) {
    SCOPED_TRACE(loop.loop);
    try {
      loop.run();
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "row 37");
    }
  }
}

// A failed allocation keeps its type, so the window can say "not enough memory".
TEST_F(ParallelLoopErrorTest, OutOfMemoryKeepsItsType) {
  EXPECT_THROW(ForEachRow(kRows, kHeavyRow,
                          [](int y) {
                            if (y % 5 == 0) throw std::bad_alloc();
                          }),
               std::bad_alloc);
}

// Two jobs fail before the caller waits: it hears of the first, threaded or run at once.
TEST(BackgroundJobErrors, FirstOfSeveralFailedJobsIsThrown) {
  for (bool threaded : {true, false}) {
    SCOPED_TRACE(threaded ? "threaded" : "at once");
    TBackgroundJob job(threaded);
    job.Start([] { throw std::runtime_error("first"); });
    job.Start([] { throw std::runtime_error("second"); });
    try {
      job.Wait();
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "first");
    }
    EXPECT_NO_THROW(job.Wait()) << "the second one is dropped, not kept for later";
  }
}

}  // namespace
