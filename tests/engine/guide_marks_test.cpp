/*
 * Tests the band of two guide marks added above a stereogram. AddGuideMarks grows the picture by
 * the height GuideBandFor reports, moves every original row down unchanged, and draws dots or
 * triangles one period apart, centred, on white. Helpers make rows of distinct greys and find the
 * dark runs in a row. The pipeline test renders with and without marks and requires the same
 * picture below the band.
 */
#include "engine/stereogram/guide_marks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../support/temp_dir.h"
#include "engine/pipeline/pipeline.h"
#include "engine/stereogram/renderer.h"
#include "platform/bmp.h"

namespace {

// A 24-bit picture of mid greys that differ from row to row, so a moved row shows.
TDIB Rows24(int w, int h) {
  TDIB d;
  d.SetSize(w, h, 24);
  // All three channels of row y get 60 + y % 100. Each row differs from its neighbours and is
  // neither black nor white, so a shifted row fails memcmp and rows never count as marks or
  // background.
  for (int y = 0; y < h; ++y) std::memset(d.ScanLine(y), 60 + y % 100, d.WidthBytes());
  return d;
}

// Only pure black counts; the top byte of the colour is masked off.
bool Dark(const TDIB& d, int x, int y) { return (d.PixelColor(x, y) & 0xFFFFFF) == 0; }

// The columns of each run of dark pixels in band row y: (first, last) pairs.
std::vector<std::pair<int, int>> DarkRuns(const TDIB& d, int y) {
  std::vector<std::pair<int, int>> runs;
  for (int x = 0; x < d.Width(); ++x)
    if (Dark(d, x, y)) {
      // A new run starts unless the previous run ended at x - 1.
      if (runs.empty() || runs.back().second != x - 1) runs.push_back({x, x});
      runs.back().second = x;
    }
  return runs;
}

TEST(GuideMarksTest, TwoMarksOnePeriodApartAboveTheWholePicture) {
  struct Case {
    const char* name;
    TGuideMarks marks;
    int width, period;
  };
  const Case cases[] = {
      {"dots", TGuideMarks::Dots, 400, 88},
      {"triangles", TGuideMarks::Triangles, 400, 88},
      {"odd width, wide period", TGuideMarks::Dots, 641, 140},
      {"small period", TGuideMarks::Triangles, 200, 12},
  };
  for (const Case& c : cases) {
    const TDIB original = Rows24(c.width, 50);
    TDIB picture = original;
    AddGuideMarks(picture, c.marks, c.period);
    const TGuideBand band = GuideBandFor(c.width, c.period);
    ASSERT_EQ(picture.Height(), original.Height() + band.height) << c.name;
    ASSERT_EQ(picture.Width(), original.Width()) << c.name;
    for (int y = 0; y < original.Height(); ++y)
      ASSERT_EQ(std::memcmp(picture.ScanLine(y + band.height), original.ScanLine(y),
                            original.WidthBytes()),
                0)
          << c.name << ": stereogram row " << y;
    // The row through the marks' centres: two dark runs, one period apart, centred.
    const auto runs = DarkRuns(picture, band.height / 2);
    ASSERT_EQ(runs.size(), 2u) << c.name;
    EXPECT_EQ(runs[1].first - runs[0].first, c.period) << c.name;
    EXPECT_EQ(runs[1].second - runs[0].second, c.period) << c.name;
    // The midpoint of the outer edges, (first of left + last of right + 1) / 2, must lie within
    // one pixel of the picture's centre.
    EXPECT_NEAR((runs[0].first + runs[1].second + 1) / 2.0, c.width / 2.0, 1.0) << c.name;
    // Dots are round, triangles wider at the top than at the tip.
    const auto top = DarkRuns(picture, band.height / 2 - band.size / 3);
    const auto tip = DarkRuns(picture, band.height / 2 + band.size / 3);
    ASSERT_EQ(top.size(), 2u) << c.name;
    ASSERT_EQ(tip.size(), 2u) << c.name;
    const int topWidth = top[0].second - top[0].first, tipWidth = tip[0].second - tip[0].first;
    if (c.marks == TGuideMarks::Dots)
      EXPECT_NEAR(topWidth, tipWidth, 1) << c.name;
    else
      EXPECT_GT(topWidth, tipWidth + 1) << c.name;
    // Everything else in the band is plain white.
    int white = 0;
    // At least 90 % of the band must be pure white.
    for (int y = 0; y < band.height; ++y)
      for (int x = 0; x < c.width; ++x) white += (picture.PixelColor(x, y) & 0xFFFFFF) == 0xFFFFFF;
    EXPECT_GT(white, c.width * band.height * 9 / 10) << c.name;
  }
}

// Entry 7 is the lightest and entry 200 the darkest of a table otherwise made of mid colours. The
// band's background must use 7 and the centre of each mark 200, with the table itself unchanged.
TEST(GuideMarksTest, EightBitPicturesUseTheirLightestAndDarkestEntries) {
  TColorTable table{};
  for (int i = 0; i < 256; ++i) table[i] = QuadOf(MakeColor(100, 50 + i / 2, 120));
  table[7] = QuadOf(MakeColor(250, 240, 230));
  table[200] = QuadOf(MakeColor(10, 20, 0));
  TDIB picture;
  picture.SetColorTable(table);
  picture.SetSize(300, 20, 8);
  AddGuideMarks(picture, TGuideMarks::Dots, 60);
  const TGuideBand band = GuideBandFor(300, 60);
  EXPECT_EQ(picture.ColorTable(), table);
  EXPECT_EQ(picture.ScanLine(0)[0], 7);
  EXPECT_EQ(picture.ScanLine(band.height / 2)[band.left], 200);
  EXPECT_EQ(picture.ScanLine(band.height / 2)[band.left + 60], 200);
}

TEST(GuideMarksTest, NoneLeavesThePictureAsItIs) {
  const TDIB original = Rows24(100, 30);
  TDIB picture = original;
  AddGuideMarks(picture, TGuideMarks::None, 20);
  EXPECT_TRUE(picture == original);
}

// The fixture supplies a temporary directory, and Path names files inside it.
class GuideMarksPipelineTest : public testsupport::TTempDirTest {};

TEST_F(GuideMarksPipelineTest, TheBandGoesOnTopOfTheSameStereogram) {
  TDIB mask;
  mask.SetColorTable(GreyRamp());
  mask.SetSize(60, 30, 8);
  // A 20 x 10 block of depth 200 sits in the middle of a 60 x 30 mask.
  for (int y = 10; y < 20; ++y) std::memset(mask.ScanLine(y) + 20, 200, 20);
  WriteBmp(mask, Path("mask.bmp"));
  // Each render uses a fresh engine. Guided and plain results must match row for row below the
  // band, so the random pattern must come out the same across separate renders.
  auto render = [&](int guideDots, int bitRate) {
    TEngine engine;
    TStereoParams& p = engine.Params;
    p.PWidth = 240, p.PHeight = 90, p.Base = 40, p.Randm = true, p.BitRate = bitRate;
    p.MaskFileName = Path("mask.bmp");
    p.GuideDots = guideDots;
    ReloadPix(engine, true);
    return std::move(engine.OutputImage);
  };
  for (int bitRate : {8, 24}) {
    const TDIB plain = render(0, bitRate);
    ASSERT_EQ(plain.Height(), 90);
    for (int guideDots : {1, 2}) {
      const TDIB guided = render(guideDots, bitRate);
      // The band period is 40, the Base set in the render parameters.
      const int band = GuideBandFor(240, 40).height;
      ASSERT_EQ(guided.Height(), 90 + band);
      for (int y = 0; y < 90; ++y)
        ASSERT_EQ(std::memcmp(guided.ScanLine(y + band), plain.ScanLine(y), plain.WidthBytes()), 0)
            << "bits " << bitRate << ", row " << y;
      EXPECT_EQ(guided.ColorTable(), plain.ColorTable());
      const TGuideBand g = GuideBandFor(240, 40);
      for (int x : {g.left, g.left + g.period})
        EXPECT_NE(guided.PixelColor(x, band / 2), guided.PixelColor(0, band / 2)) << bitRate;
    }
  }
}

}  // namespace
