#include "platform/background_job.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

class BackgroundJobTest : public ::testing::TestWithParam<bool> {};

// Jobs run one at a time, in the order started, each seeing what the one before left.
TEST_P(BackgroundJobTest, RunsJobsInOrderOneAtATime) {
  TBackgroundJob job(GetParam());
  std::vector<int> done;
  std::atomic<int> running{0};
  bool overlapped = false;
  for (int i = 0; i < 50; ++i) {
    job.Start([&, i] {
      overlapped |= ++running > 1;
      if (i % 7 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      done.push_back(i);
      --running;
    });
  }
  job.Wait();
  ASSERT_EQ(done.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(done[i], i);
  EXPECT_FALSE(overlapped);
}

// Threaded, the job runs beside the caller on another thread; without, at once on the caller's.
TEST_P(BackgroundJobTest, RunsOnItsOwnThreadOnlyWhenThreaded) {
  TBackgroundJob job(GetParam());
  std::thread::id ran;
  job.Start([&] { ran = std::this_thread::get_id(); });
  job.Wait();
  EXPECT_EQ(ran != std::this_thread::get_id(), GetParam());
}

// The first job's error reaches the caller at the next Wait, once, though a second job failed
// before that Wait; later jobs still run.
TEST_P(BackgroundJobTest, ErrorIsThrownByWaitOnce) {
  TBackgroundJob job(GetParam());
  job.Start([] { throw std::runtime_error("disk full"); });
  job.Start([] { throw std::runtime_error("later"); });
  try {
    job.Wait();
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "disk full");
  }
  EXPECT_NO_THROW(job.Wait());
  int after = 0;
  job.Start([&] { after = 1; });
  job.Wait();
  EXPECT_EQ(after, 1);
}

// Leaving the scope waits for the job in hand, even when it failed and nobody waited.
TEST_P(BackgroundJobTest, DestructionWaitsForTheJobInHand) {
  std::atomic<bool> finished{false};
  {
    TBackgroundJob job(GetParam());
    job.Start([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      finished = true;
      throw std::runtime_error("dropped");
    });
  }
  EXPECT_TRUE(finished);
}

INSTANTIATE_TEST_SUITE_P(Modes, BackgroundJobTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Threaded" : "AtOnce"; });

}  // namespace
