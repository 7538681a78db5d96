#include "platform/frame_write_slot.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

class FrameWriteSlotTest : public ::testing::TestWithParam<bool> {};

// Frame 1's write fails: frame 0 counts as written, frame 1 is reported with its reason and
// number, and the writer saw each frame as it was handed even though the caller refills the
// picture for the next one.
TEST_P(FrameWriteSlotTest, CountsWrittenFramesAndNamesTheFailedOne) {
  std::vector<int> seen;
  TFrameWriteSlot slot(GetParam(), [&](const TDIB& frame, int index, std::string& reason) {
    seen.push_back(frame.ScanLine(0)[0]);
    if (index != 1) return true;
    reason = "disk full";
    return false;
  });
  int written = 0;
  EXPECT_TRUE(slot.Drain(written));  // nothing in hand yet
  EXPECT_EQ(written, 0);
  for (int i = 0; i < 2; ++i) {
    slot.Frame().SetSize(1, 1, 8);
    slot.Frame().ScanLine(0)[0] = static_cast<std::uint8_t>(10 + i);
    slot.Hand(i);
    if (i == 0) {
      EXPECT_TRUE(slot.Drain(written));
      EXPECT_EQ(written, 1);
    }
  }
  EXPECT_FALSE(slot.Drain(written));
  EXPECT_EQ(written, 1);
  EXPECT_EQ(slot.Index(), 1);
  EXPECT_EQ(slot.Reason(), "disk full");
  EXPECT_EQ(seen, (std::vector<int>{10, 11}));
  EXPECT_TRUE(slot.Drain(written));  // the failure is told once
}

// An exception of the write reaches the caller at the next Drain, not the writer's thread.
TEST_P(FrameWriteSlotTest, ThrowsTheWritersExceptionAtDrain) {
  TFrameWriteSlot slot(GetParam(), [](const TDIB&, int, std::string&) -> bool {
    throw std::runtime_error("writer broke");
  });
  int written = 0;
  slot.Hand(0);
  EXPECT_THROW(slot.Drain(written), std::runtime_error);
  EXPECT_EQ(written, 0);
}

INSTANTIATE_TEST_SUITE_P(ThreadedOrNot, FrameWriteSlotTest, ::testing::Bool());

}  // namespace
