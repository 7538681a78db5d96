#include "platform/thread_team.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/parallel_rows.h"

namespace {

// Runs `parts` parts that record their thread; `meet` holds each part until every part has
// started (bounded), so the parts must really run side by side.
struct TRecord {
  std::vector<std::thread::id> where;
  std::vector<int> runs;
  std::vector<char> inTeam;
  explicit TRecord(int parts) : where(parts), runs(parts), inTeam(parts) {}
};

void RunRecorded(int parts, TRecord& r, bool meet) {
  std::atomic<int> started{0};
  RunOnTeam(parts, [&](int i) {
    r.where[i] = std::this_thread::get_id();
    r.runs[i]++;
    r.inTeam[i] = InThreadTeam();
    started++;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (meet && started < parts && std::chrono::steady_clock::now() < end)
      std::this_thread::yield();
  });
}

TEST(ThreadTeamTest, EveryPartOnceSideBySideAndPartZeroOnTheCaller) {
  for (int parts : {1, 2, 3, 5, 2}) {  // grows, then a smaller call on the same threads
    TRecord r(parts);
    RunRecorded(parts, r, true);
    EXPECT_EQ(r.where[0], std::this_thread::get_id()) << parts;
    for (int i = 0; i < parts; ++i) {
      EXPECT_EQ(r.runs[i], 1) << parts << " parts, part " << i;
      EXPECT_TRUE(r.inTeam[i]) << parts << " parts, part " << i;
      for (int j = 0; j < i; ++j) EXPECT_NE(r.where[i], r.where[j]) << parts << ": " << i << j;
    }
    EXPECT_FALSE(InThreadTeam());
  }
}

// A call from inside a part, and rows started there, stay on that part's thread: the team is
// busy, and waiting for it would never end.
TEST(ThreadTeamTest, CallsFromInsideAPartRunThereOneAfterAnother) {
  std::vector<TRecord> inner(3, TRecord(4));
  std::vector<int> rowThreads(3, 0);
  RunOnTeam(3, [&](int i) {
    RunRecorded(4, inner[i], false);
    rowThreads[i] = RowThreads(kParallelMinWork);
  });
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(rowThreads[i], 1) << i;
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(inner[i].runs[k], 1) << i << ", " << k;
      EXPECT_EQ(inner[i].where[k], inner[i].where[0]) << i << ", " << k;
    }
  }
}

// Two threads calling at once: one has the team, the other runs its parts itself; both finish
// with every part run once.
TEST(ThreadTeamTest, CallsFromTwoThreadsAtOnceBothFinish) {
  for (int round = 0; round < 50; ++round) {
    TRecord a(3), b(3);
    std::thread other([&] { RunRecorded(3, b, false); });
    RunRecorded(3, a, false);
    other.join();
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(a.runs[i], 1) << round;
      ASSERT_EQ(b.runs[i], 1) << round;
    }
  }
}

// A child made by fork (a writer under a file-size limit, say) has none of the parent's team
// threads; its own parallel work must still finish instead of waiting for them for ever.
TEST(ThreadTeamTest, AForkedChildRunsPartsOnATeamOfItsOwn) {
  TRecord before(2);
  RunRecorded(2, before, true);
  ASSERT_NE(before.where[0], before.where[1]) << "the parent's team is up";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(20);  // a hang ends the child with a signal, which fails the test
    std::atomic<int> done{0};
    RunOnTeam(2, [&](int) { done++; });
    _exit(done == 2 ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

}  // namespace
