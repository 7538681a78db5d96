// The pipeline's pair output: what ReloadPix makes when "OutputKind" is 1, and the settings that
// choose it.
#include "engine/pairs/pair_output.h"

#include <gtest/gtest.h>

#include "../support/temp_dir.h"
#include "engine/pipeline/pipeline.h"
#include "engine/core/render_error.h"
#include "engine/core/stereo_settings.h"
#include "platform/bmp.h"
#include "platform/palette.h"

namespace {

class PairPipelineTest : public testsupport::TTempDirTest {
 protected:
  void SetUp() override {
    TTempDirTest::SetUp();
    TDIB mask;
    mask.SetColorTable(GreyRamp());
    mask.SetSize(40, 30, 8);
    for (int y = 8; y < 22; ++y)
      for (int x = 12; x < 28; ++x) mask.ScanLine(y)[x] = 200;
    WriteBmp(mask, Path("mask.bmp"));
    TDIB picture;
    picture.SetSize(20, 15, 24);
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 20; ++x) {
        std::uint8_t* px = picture.ScanLine(y) + 3 * x;
        px[0] = static_cast<std::uint8_t>(12 * x), px[1] = static_cast<std::uint8_t>(16 * y);
        px[2] = static_cast<std::uint8_t>(255 - 6 * x);
      }
    WriteBmp(picture, Path("picture.bmp"));
    TStereoParams& p = engine_.Params;
    p.OutputKind = kOutputPair;
    p.CustomRez = true, p.PWidth = 120, p.PHeight = 90;
    p.MaskFileName = Path("mask.bmp");
    p.FonFileName = Path("picture.bmp");
  }
  TDIB Direct(TPairLayout layout, double strength) const {
    TDIB mask;
    LoadMaskImage(mask, Path("mask.bmp"));
    const TStereoParams& p = engine_.Params;
    const TViewSource source = MakeViewSource(
        mask, TMaskDepth::kGrey8, LoadScenePicture(Path("picture.bmp")), p.PWidth, p.PHeight, 100);
    return MakePairPicture(source, TViewParams{strength, p.DDepth}, layout);
  }
  static bool Same(const TDIB& a, const TDIB& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x)
        if (a.PixelColor(x, y) != b.PixelColor(x, y)) return false;
    return true;
  }
  TEngine engine_;
};

// Motion layouts and unknown names have no still picture: they render the cross-eyed pair.
TEST_F(PairPipelineTest, StillLayoutsRenderAsNamedOthersAsCross) {
  const double strength = StereoStrength(engine_.Params);
  const struct {
    const char* name;
    TPairLayout layout;
  } cases[] = {{"parallel", TPairLayout::kParallel},
               {"over-under", TPairLayout::kOverUnder},
               {"anaglyph", TPairLayout::kAnaglyph},
               {"wiggle", TPairLayout::kCross},
               {"sweep", TPairLayout::kCross},
               {"Parallel", TPairLayout::kCross},
               {"", TPairLayout::kCross}};
  for (const auto& c : cases) {
    engine_.Params.PairLayout = c.name;
    ReloadPix(engine_, true);
    EXPECT_TRUE(Same(engine_.OutputImage, Direct(c.layout, strength))) << c.name;
  }
}

// Strength 0 follows the stereogram's period; a set strength replaces it.
TEST_F(PairPipelineTest, StrengthZeroIsTheStereogramsOwn) {
  engine_.Params.Base = 20;
  ReloadPix(engine_, true);
  EXPECT_TRUE(Same(engine_.OutputImage, Direct(TPairLayout::kCross, 100.0 * 20 / 120)));
  engine_.Params.PairStrength = 4;
  ReloadPix(engine_, true);
  EXPECT_TRUE(Same(engine_.OutputImage, Direct(TPairLayout::kCross, 4)));
}

// The fill percentage frames a stereogram, not a pair: at any "PerSent" a pair of a mask of
// the frame's shape fills both views to their edges, with no black border.
TEST_F(PairPipelineTest, APairFillsItsFrameWhateverTheFillPercentage) {
  for (const int percent : {95, 50, 100}) {
    engine_.Params.PerSent = percent;
    for (const char* layout : {"cross", "over-under"}) {
      engine_.Params.PairLayout = layout;
      ReloadPix(engine_, true);
      const TDIB& out = engine_.OutputImage;
      int black = 0;
      for (int y = 0; y < out.Height(); ++y)
        for (int x = 0; x < out.Width(); ++x)
          if ((x % 120 < 2 || y % 90 < 2 || x % 120 > 117 || y % 90 > 87) &&
              out.PixelColor(x, y) == 0)
            ++black;
      EXPECT_EQ(black, 0) << percent << "% " << layout;
    }
  }
}

// Without the picture the last output stays, and the commands are unlocked again.
TEST_F(PairPipelineTest, MissingPictureThrowsAndKeepsTheLastPicture) {
  ReloadPix(engine_, true);
  const TDIB last = engine_.OutputImage;
  for (const char* name : {"", "gone.bmp"}) {
    engine_.Params.FonFileName = name[0] ? Path(name) : std::string();
    EXPECT_THROW(ReloadPix(engine_, true), TRenderError) << name;
    EXPECT_TRUE(Same(engine_.OutputImage, last)) << name;
    EXPECT_FALSE(engine_.RenderInProgress);
  }
}

}  // namespace
