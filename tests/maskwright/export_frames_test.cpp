// The export's frame run: rendering on the caller's thread, writing one frame behind on another,
// and the same frames in the same order as one frame at a time.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "maskwright/core/animation.h"
#include "maskwright/core/model_3ds_writer.h"
#include "maskwright/core/placement.h"
#include "maskwright/core/reader_3ds.h"
#include "platform/errors.h"
#include "test_support.h"

namespace {

// Notes the thread of every host call.
struct TThreadHost : TRecordingHost {
  // Thread id of each ProcessMessages, RenderView and SetProgress call, in call order.
  std::vector<std::thread::id> callers;
  void ProcessMessages() override {
    callers.push_back(std::this_thread::get_id());
    TRecordingHost::ProcessMessages();
  }
  void RenderView() override { callers.push_back(std::this_thread::get_id()); }
  void SetProgress(int) override { callers.push_back(std::this_thread::get_id()); }
};

struct TRunResult {
  TExportOutcome outcome;
  // Copies of each frame passed to Write, with its index; callers gets the Rendered threads first
  // and the host threads appended after them.
  std::vector<TDIB> written;
  std::vector<int> indices;
  std::vector<std::thread::id> callers;
};

class ExportFramesTest : public ::testing::Test {
 protected:
  // A turning torus, `frames` frames, the write failing at `failAt`, Cancel pressed while frame
  // `cancelAt` is made.
  TRunResult Export(bool pipelined, int frames, int failAt = -1, int cancelAt = -1) {
    // Each run builds its own core from the same torus at 80 by 60 pixels, so the pipelined and
    // one-at-a-time runs start from identical state.
    TMaskCore core;
    TThreadHost host;
    host.core = &core;
    LoadModel(core, host, model_);
    CaptureLoadedModel(core);
    core.PicWidth = 80, core.PicHeight = 60;
    core.ExportOpen = true;
    GetMaxBox(core, true, false, false);
    PrepareRotation(core, 1, 0, 0, frames);
    TRunResult r;
    TExportRun run;
    run.Frames = frames;
    run.Pipelined = pipelined;
    // Rendered records its thread and sets CancelRequested once frame cancelAt is made.
    run.Rendered = [&](const TDIB&, int i) {
      r.callers.push_back(std::this_thread::get_id());
      if (i == cancelAt) core.CancelRequested = true;
    };
    // Write returns false at failAt and otherwise keeps a copy of the mask and its index.
    run.Write = [&](const TDIB& mask, int i) {
      if (i == failAt) return false;
      r.written.push_back(mask);
      r.indices.push_back(i);
      return true;
    };
    r.outcome = ExportFrames(core, host, run);
    r.callers.insert(r.callers.end(), host.callers.begin(), host.callers.end());
    return r;
  }

  TTempDir dir_;
  // dir_ is declared before model_ because members initialise in declaration order, and model_'s
  // initialiser writes the torus file into it.
  std::string model_ = dir_.Write("torus.3ds", Encode3DS(MakeTorus(3, 1.2f, 24, 12)));
};

TEST_F(ExportFramesTest, SameFramesInOrderAsOneAtATime) {
  // Both runs must give equal frames in index order. Frames 1 and 2 must differ, so equal lists
  // are not just repeats of one image.
  const TRunResult one = Export(false, 6), piped = Export(true, 6);
  EXPECT_EQ(piped.outcome.Written, 6);
  EXPECT_FALSE(piped.outcome.Failed || piped.outcome.Cancelled);
  EXPECT_EQ(piped.indices, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  ASSERT_EQ(piped.written.size(), one.written.size());
  for (std::size_t i = 0; i < one.written.size(); ++i)
    EXPECT_TRUE(piped.written[i] == one.written[i]) << i;
  EXPECT_FALSE(piped.written[1] == piped.written[2]) << "the frames turn";
}

TEST_F(ExportFramesTest, HostCallsAndRenderedStayOnTheCallingThread) {
  const TRunResult r = Export(true, 4);
  // More than four ids means host calls were recorded beyond the four Rendered calls, and every
  // one must be on the test's thread.
  ASSERT_GT(r.callers.size(), 4u);
  for (const std::thread::id& id : r.callers) EXPECT_EQ(id, std::this_thread::get_id());
}

// A failed write stops the run with nothing written after it; a cancel writes the frame in hand
// as the last one. Both alike with and without the pipeline.
TEST_F(ExportFramesTest, FailureAndCancelEndTheRunAsOneAtATime) {
  // A cancel at frame 1 still writes frames 0 and 1, giving 2, and a cancel at frame 4 gives all
  // 5. When frame 1's write fails as it is cancelled, only frame 0 is written and the failure is
  // reported instead of the cancel.
  struct Case {
    const char* what;
    int failAt, cancelAt, written;
    bool failed, cancelled;
  } cases[] = {
      {"first write fails", 0, -1, 0, true, false},
      {"third write fails", 2, -1, 2, true, false},
      {"cancel in the second frame", -1, 1, 2, false, true},
      {"cancel in the last frame", -1, 4, 5, false, true},
      {"cancel as its write fails", 1, 1, 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool pipelined : {false, true}) {
      const TRunResult r = Export(pipelined, 5, c.failAt, c.cancelAt);
      EXPECT_EQ(r.outcome.Written, c.written) << pipelined;
      EXPECT_EQ(static_cast<int>(r.written.size()), c.written) << pipelined;
      EXPECT_EQ(r.outcome.Failed, c.failed) << pipelined;
      EXPECT_EQ(r.outcome.Cancelled, c.cancelled) << pipelined;
    }
  }
}

TEST_F(ExportFramesTest, WriteErrorReachesTheCaller) {
  for (bool pipelined : {false, true}) {
    TMaskCore core;
    TRecordingHost host;
    LoadModel(core, host, model_);
    CaptureLoadedModel(core);
    core.PicWidth = core.PicHeight = 40;
    TExportRun run;
    run.Frames = 3;
    run.Pipelined = pipelined;
    int writes = 0;
    // The throw at frame 1 must come out of ExportFrames even when the write runs on the other
    // thread, and writes of 2 shows frame 2 was never written.
    run.Write = [&](const TDIB&, int i) -> bool {
      ++writes;
      if (i == 1) throw TFileError("x.bmp", "disk full");
      return true;
    };
    EXPECT_THROW(ExportFrames(core, host, run), TFileError) << pipelined;
    EXPECT_EQ(writes, 2) << pipelined;
  }
}

}  // namespace
