// The animation's frame pipeline against a run one frame at a time, through the real AVI writer:
// the files must be the same bytes.
#include <gtest/gtest.h>

#include "cli_test_support.h"
#include "engine/animation/animation.h"
#include "platform/bmp.h"
#include "platform/bmp_sequence.h"
#include "shared/video/avi_video.h"
#include "shared/video/compress_options.h"

namespace {

// A depth mask with a disc that moves with `frame`.
TDIB Mask(int frame) {
  // 96 by 40 pixels. The disc has centre (20 + 5 * frame, 20) and radius just over 14, since dx *
  // dx + dy * dy < 200. Depth falls with the horizontal distance from 220 to no less than 220 -
  // 199 = 21, so it always fits a byte. By frame 6 the centre is at x = 50.
  TDIB d;
  d.SetColorTable(GreyRamp());
  d.SetSize(96, 40, 8);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 96; ++x) {
      const int dx = x - 20 - 5 * frame, dy = y - 20;
      d.ScanLine(y)[x] = static_cast<std::uint8_t>(dx * dx + dy * dy < 200 ? 220 - dx * dx : 0);
    }
  return d;
}

// codec is a FourCC, and 0 asks for uncompressed video. name is used as the test name.
struct PipelineCase {
  const char* name;
  bool randomDots;
  int bitRate;
  std::uint32_t codec;
};

class AnimationPipelineTest : public cli_test::TScratch,
                              public ::testing::WithParamInterface<PipelineCase> {
 protected:
  // One mask file per frame, named by SequenceFileName; Animate opens the first as m0000.bmp.
  static constexpr int kFrames = 7;

  void SetUp() override {
    TScratch::SetUp();
    for (int i = 0; i < kFrames; ++i) WriteBmp(Mask(i), SequenceFileName(Path("m"), i));
    WriteBmp(cli_test::Texture(), Path("tex.bmp"));
  }

  // One run of the whole sequence into `out`; the outcome's figures.
  TAnimOutcome Animate(const std::string& out, bool pipelined, int cancelAt = -1) {
    // A fresh engine for each run, so the two runs share nothing but the input files.
    TEngine engine;
    TStereoParams& p = engine.Params;
    // Output 150 pixels wide against 96-pixel masks, with oversampling 2, so stretching and
    // oversampling are both exercised.
    p.PWidth = 150, p.PHeight = 40, p.Base = 30, p.Oversampling = 2;
    p.Randm = GetParam().randomDots, p.BitRate = GetParam().bitRate, p.UseGradient = false;
    p.Colors = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x102030};
    p.FonFileName = Path("tex.bmp");
    TVideoWriter writer;
    TCompressOptions options;
    // The case's codec goes to the writer through the compress options before the video port wraps
    // it.
    options.fccHandler = GetParam().codec;
    writer.SetCompressOptions(options);
    TVideoPortOf<TVideoWriter> video(writer);
    const TAnimInput input = OpenAnimationInput(engine, video, Path("m0000.bmp"));
    // Passed as run.Host; the run reports progress to it, which is where Cancel gets pressed.
    TCancelAt cancel(engine, cancelAt);
    TAnimRun run;
    run.OutputFile = Path(out);
    run.Pipelined = pipelined;
    run.Host = &cancel;
    return RenderAnimation(engine, video, input, run);
  }

  // Presses Cancel while frame `frame` renders.
  class TCancelAt : public TAnimRunHost {
   public:
    TCancelAt(TEngine& engine, int frame) : engine_(engine), frame_(frame) {}
    void SetRunProgress(int position, int) override {
      // Sets the engine's cancel flag once progress reaches the chosen frame; the run then stops
      // after writing the frame it holds.
      if (position == frame_) engine_.CancelRequested = true;
    }

   private:
    TEngine& engine_;
    int frame_;
  };
};

TEST_P(AnimationPipelineTest, FileIsTheSameAsOneFrameAtATime) {
  // Same masks and settings; only Pipelined differs, so any byte difference comes from the
  // pipeline.
  const TAnimOutcome one = Animate("one.avi", false), piped = Animate("piped.avi", true);
  EXPECT_EQ(one.Result, TAnimResult::Done);
  EXPECT_EQ(piped.Result, TAnimResult::Done);
  EXPECT_EQ(piped.FramesWritten, kFrames);
  const std::string bytes = cli_test::Slurp(Path("piped.avi"));
  // More than 4096 bytes rules out a near-empty file passing as equal.
  EXPECT_GT(bytes.size(), 4096u);
  EXPECT_TRUE(bytes == cli_test::Slurp(Path("one.avi")));
}

TEST_P(AnimationPipelineTest, CancelWritesTheFrameInHandLast) {
  // Cancelled at frame 3, both modes must write frames 0 to 3, which is 4 frames, and produce
  // identical files.
  const TAnimOutcome one = Animate("one.avi", false, 3), piped = Animate("piped.avi", true, 3);
  EXPECT_EQ(piped.Result, TAnimResult::Cancelled);
  EXPECT_EQ(piped.FramesWritten, 4);
  EXPECT_EQ(one.FramesWritten, 4);
  EXPECT_TRUE(cli_test::Slurp(Path("piped.avi")) == cli_test::Slurp(Path("one.avi")));
}

// Texture and random dots, each uncompressed and FFV1, plus 8-bit random dots uncompressed.
INSTANTIATE_TEST_SUITE_P(
    Kinds, AnimationPipelineTest,
    ::testing::Values(PipelineCase{"TextureUncompressed", false, 24, 0},
                      PipelineCase{"TextureFfv1", false, 24, MakeFourCC('F', 'F', 'V', '1')},
                      PipelineCase{"DotsUncompressed", true, 24, 0},
                      PipelineCase{"DotsFfv1", true, 24, MakeFourCC('F', 'F', 'V', '1')},
                      PipelineCase{"Dots8BitUncompressed", true, 8, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
