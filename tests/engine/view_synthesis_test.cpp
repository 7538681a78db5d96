#include "engine/pairs/view_synthesis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "engine/core/render_error.h"
#include "engine/stereogram/renderer.h"

namespace {

TDIB Picture24(int w, int h) {
  TDIB d;
  d.SetSize(w, h, 24);
  return d;
}

void Put(TDIB& d, int x, int y, int b, int g, int r) {
  std::uint8_t* p = d.ScanLine(y) + 3 * x;
  p[0] = static_cast<std::uint8_t>(b), p[1] = static_cast<std::uint8_t>(g);
  p[2] = static_cast<std::uint8_t>(r);
}

const std::uint8_t* At(const TDIB& d, int x, int y) { return d.ScanLine(y) + 3 * x; }

bool Same(const std::uint8_t* a, const std::uint8_t* b) {
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// A depth mask with `near` inside the rectangle [x0, x1) x [y0, y1) and 0 elsewhere; 16-bit
// depths packed as ReadPngDeepGrey packs them.
TDIB Mask(int w, int h, int x0, int x1, int y0, int y1, int near, TMaskDepth kind) {
  TDIB m;
  if (kind == TMaskDepth::kGrey8) {
    m.SetColorTable(GreyRamp());
    m.SetSize(w, h, 8);
  } else {
    m.SetSize(w, h, 24);
  }
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      if (kind == TMaskDepth::kGrey8)
        m.ScanLine(y)[x] = static_cast<std::uint8_t>(near);
      else
        Put(m, x, y, near & 255, near >> 8, near >> 8);
    }
  return m;
}

// The rule's disparity between the two views, in pixels, unrounded; depth in 0..255.
double RuleDisparity(double period, double depth, int dDepth) {
  return period * 7.26 * depth / dDepth * 0.0025;
}

// A flat picture whose background colour tells each column and row apart and never has red, with
// a red square: where the square lands, and what fills the hole it leaves, show in every pixel.
struct SquareCase {
  const char* name;
  int width;
  double strength;
  int dDepth;
  int depth;  // 0..255, or 0..65535 for kPacked16
  TMaskDepth kind;
  friend void PrintTo(const SquareCase& c, std::ostream* os) { *os << c.name; }
};

class SquareMoves : public testing::TestWithParam<SquareCase> {};

TEST_P(SquareMoves, ByTheRulesDisparityOverAFlatBackgroundThatStays) {
  const SquareCase c = GetParam();
  const int w = c.width, h = 12, a = w / 3, b = w / 2, y0 = 3, y1 = 9;  // square [a, b] x [y0, y1)
  TDIB picture = Picture24(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      Put(picture, x, y, x % 256, 10 * y, x >= a && x <= b && y >= y0 && y < y1 ? 255 : 0);
  const TDIB mask = Mask(w, h, a, b + 1, y0, y1, c.depth, c.kind);
  const TViewSource source = MakeViewSource(mask, c.kind, picture, w, h, 100);
  const TViewParams params{c.strength, c.dDepth};
  const TStereoViews views = SynthesizePair(source, params);

  const double period = c.strength * w / 100;
  const double depth = c.kind == TMaskDepth::kGrey8 ? c.depth : c.depth / 257.0;
  const double half = RuleDisparity(period, depth, c.dDepth) / 2;
  int firstColumn[2] = {0, 0};
  for (int eye = 0; eye < 2; ++eye) {
    const TDIB& view = eye == 0 ? views.Left : views.Right;
    const double shift = eye == 0 ? half : -half;  // the left eye sees near things further right
    SCOPED_TRACE(eye == 0 ? "left view" : "right view");
    ASSERT_EQ(view.Width(), w);
    ASSERT_EQ(view.Height(), h);
    for (int y = 0; y < h; ++y) {
      int s0 = w, s1 = -1;
      for (int x = 0; x < w; ++x)
        if (At(view, x, y)[2] > 128) s0 = std::min(s0, x), s1 = std::max(s1, x);
      if (y < y0 || y >= y1) {
        for (int x = 0; x < w; ++x) ASSERT_TRUE(Same(At(view, x, y), At(picture, x, y))) << x;
        continue;
      }
      // The square, moved to the pixel, in one piece.
      EXPECT_NEAR(s0, a + shift, 0.51) << "row " << y;
      EXPECT_NEAR(s1, b + shift, 0.51) << "row " << y;
      for (int x = s0; x <= s1; ++x) ASSERT_EQ(At(view, x, y)[2], 255) << x;
      firstColumn[eye] = s0;
      // Outside it only background: where the square was not, unmoved; in the hole it left, the
      // colours of the background beside the hole, on its far side.
      const int holeFrom = shift > 0 ? a : s1 + 1, holeTo = shift > 0 ? s0 - 1 : b;
      const int beside = shift > 0 ? a - 1 : b + 1, step = shift > 0 ? -1 : 1;
      for (int x = 0; x < w; ++x) {
        if (x >= s0 && x <= s1) continue;
        const std::uint8_t* p = At(view, x, y);
        ASSERT_EQ(p[2], 0) << "square colour outside the square at " << x;
        if (x >= holeFrom && x <= holeTo)
          EXPECT_TRUE(Same(p, At(picture, beside, y)) || Same(p, At(picture, beside + step, y)))
              << "hole at " << x << " holds blue " << int(p[0]);
        else
          EXPECT_TRUE(Same(p, At(picture, x, y))) << "background moved at " << x;
      }
    }
  }
  // Between the views, the stereogram's own rule, rounded as the renderer rounds.
  if (c.kind == TMaskDepth::kGrey8 && period == std::floor(period))
    EXPECT_NEAR(firstColumn[0] - firstColumn[1],
                DepthShift(static_cast<int>(period), c.depth, c.dDepth, 1), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SquareMoves,
    testing::Values(
        // 22 pixels exactly: 11 to each side.
        SquareCase{"even", 200, 100, 33, 200, TMaskDepth::kGrey8},
        SquareCase{"evenOtherPeriod", 250, 100, 33, 160, TMaskDepth::kGrey8},
        // 11 pixels: each view half a pixel off the grid.
        SquareCase{"odd", 200, 100, 66, 200, TMaskDepth::kGrey8},
        // The usual settings: Base 88 of 640, DDepth 30.
        SquareCase{"defaults", 640, 13.75, 30, 255, TMaskDepth::kGrey8},
        SquareCase{"smallDDepth", 160, 20, 11, 180, TMaskDepth::kGrey8},
        SquareCase{"deepEven", 200, 100, 33, 200 * 257, TMaskDepth::kPacked16},
        SquareCase{"deepBetweenGreys", 200, 100, 33, 200 * 257 + 128, TMaskDepth::kPacked16}),
    [](const testing::TestParamInfo<SquareCase>& i) { return std::string(i.param.name); });

// With one depth over the whole picture every pixel moves by the same fraction of a pixel: a
// smooth picture shows the fraction, which whole-pixel moves would lose.
TEST(ViewSynthesis, MovesSmoothSurfacesBySubPixelAmounts) {
  struct Case {
    TMaskDepth kind;
    int depth;
  } cases[] = {{TMaskDepth::kGrey8, 100},
               {TMaskDepth::kGrey8, 101},
               {TMaskDepth::kPacked16, 100 * 257 + 100},
               {TMaskDepth::kPacked16, 100 * 257 + 200}};
  const int w = 200, h = 2;
  TDIB picture = Picture24(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) Put(picture, x, y, x, 0, 0);
  for (const Case& c : cases) {
    const TDIB mask = Mask(w, h, 0, w, 0, h, c.depth, c.kind);
    const TViewSource source = MakeViewSource(mask, c.kind, picture, w, h, 100);
    const TStereoViews views = SynthesizePair(source, TViewParams{100, 33});
    const double depth = c.kind == TMaskDepth::kGrey8 ? c.depth : c.depth / 257.0;
    const double half = RuleDisparity(w, depth, 33) / 2;
    for (int x = 20; x < w - 20; ++x) {
      SCOPED_TRACE(testing::Message() << "depth " << c.depth << " column " << x);
      EXPECT_NEAR(At(views.Left, x, 1)[0], x - half, 0.51);
      EXPECT_NEAR(At(views.Right, x, 1)[0], x + half, 0.51);
    }
  }
}

// A near strip beside a middle one: where the near strip moves over the middle one, the near one
// shows, whichever way the eye moved.
TEST(ViewSynthesis, NearerSurfaceWins) {
  const int w = 120, h = 1;
  for (const bool nearOnLeft : {true, false}) {
    SCOPED_TRACE(nearOnLeft ? "near strip on the left" : "near strip on the right");
    const int n0 = nearOnLeft ? 40 : 70, n1 = n0 + 10, m0 = nearOnLeft ? 50 : 40, m1 = m0 + 30;
    TDIB picture = Picture24(w, h), mask;
    mask.SetColorTable(GreyRamp());
    mask.SetSize(w, h, 8);
    for (int x = 0; x < w; ++x) {
      const bool isNear = x >= n0 && x < n1, isMiddle = x >= m0 && x < m1;
      Put(picture, x, 0, 0, isMiddle ? 255 : 0, isNear ? 255 : 0);
      mask.ScanLine(0)[x] = isNear ? 250 : isMiddle ? 100 : 0;
    }
    const TViewSource source = MakeViewSource(mask, TMaskDepth::kGrey8, picture, w, h, 100);
    const TStereoViews views = SynthesizePair(source, TViewParams{100, 33});
    // The eye whose view moves the near strip onto the middle one.
    const TDIB& view = nearOnLeft ? views.Left : views.Right;
    const double nearShift = RuleDisparity(w, 250, 33) / 2 * (nearOnLeft ? 1 : -1);
    int first = -1, count = 0;
    for (int x = 0; x < w; ++x)
      if (At(view, x, 0)[2] == 255) {
        if (first < 0) first = x;
        ++count;
        EXPECT_EQ(At(view, x, 0)[1], 0) << "middle colour over the near strip at " << x;
      }
    EXPECT_NEAR(first, n0 + nearShift, 0.51);
    EXPECT_GE(count, 9) << "the middle strip covered the near one";  // 10 samples span 9 pixels
  }
}

TEST(ViewSynthesis, CentreViewIsThePictureAndTheFarPlaneNeverMoves) {
  const int w = 50, h = 4;
  TDIB picture = Picture24(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) Put(picture, x, y, 3 * x, 40 * y, 200 - x);
  const TDIB flat = Mask(w, h, 0, 0, 0, 0, 0, TMaskDepth::kGrey8);
  const TDIB deep = Mask(w, h, 10, 20, 0, h, 255, TMaskDepth::kGrey8);
  std::vector<TDIB> views;
  const TViewSource flatSource = MakeViewSource(flat, TMaskDepth::kGrey8, picture, w, h, 100);
  SynthesizeViews(flatSource, TDisparity(flatSource, TViewParams{100, 11}), {-1, -0.5, 0.3, 1},
                  views);
  for (const TDIB& v : views) EXPECT_TRUE(v == picture);
  const TViewSource deepSource = MakeViewSource(deep, TMaskDepth::kGrey8, picture, w, h, 100);
  SynthesizeViews(deepSource, TDisparity(deepSource, TViewParams{100, 11}), {0}, views);
  EXPECT_TRUE(views.at(0) == picture);
}

// The picture lands where FitMask puts the mask, whatever the sizes of the two.
TEST(ViewSynthesis, PictureIsFittedOverTheMask) {
  TDIB mask = Mask(40, 20, 0, 40, 0, 20, 128, TMaskDepth::kGrey8);
  TDIB picture = Picture24(7, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x) Put(picture, x, y, 1 + x, 1 + y, 9);
  const TViewSource s = MakeViewSource(mask, TMaskDepth::kGrey8, picture, 100, 100, 80);
  // 40 x 20 at 80 % of 100 x 100: 80 x 40 at (10, 30).
  for (const auto& [x, y, depth, blue] :
       {std::tuple{9, 50, 0, 0}, std::tuple{10, 30, 128, 1}, std::tuple{89, 69, 128, 7},
        std::tuple{90, 69, 0, 0}, std::tuple{50, 70, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << x << "," << y);
    EXPECT_EQ(s.Depth[static_cast<std::size_t>(y) * 100 + x], depth * 257);
    EXPECT_EQ(At(s.Picture, x, y)[0], blue);
  }
}

TEST(ViewSynthesis, EmptyInputsAreErrors) {
  const TDIB mask = Mask(4, 4, 0, 4, 0, 4, 9, TMaskDepth::kGrey8), empty;
  const TDIB picture = Picture24(4, 4);
  EXPECT_THROW(MakeViewSource(empty, TMaskDepth::kGrey8, picture, 4, 4, 100), TRenderError);
  EXPECT_THROW(MakeViewSource(mask, TMaskDepth::kGrey8, empty, 4, 4, 100), TRenderError);
  EXPECT_THROW(MakeViewSource(mask, TMaskDepth::kGrey8, picture, 0, 4, 100), TRenderError);
}

// Settings no dialog offers still give pictures of the source's size, read and written inside it.
TEST(ViewSynthesis, ExtremeSettingsStayInsideThePicture) {
  const int w = 30, h = 3;
  TDIB picture = Picture24(w, h);
  const TDIB mask = Mask(w, h, 0, 15, 0, h, 255, TMaskDepth::kGrey8);
  const TViewSource s = MakeViewSource(mask, TMaskDepth::kGrey8, picture, w, h, 100);
  for (const TViewParams p : {TViewParams{100, 1}, TViewParams{1e9, 1}, TViewParams{-5, 30},
                              TViewParams{50, -7}, TViewParams{50, 0}}) {
    std::vector<TDIB> views;
    SynthesizeViews(s, TDisparity(s, p), {-7, -0.5, 0.5, 7}, views);
    for (const TDIB& v : views) EXPECT_EQ(v.Width() * 1000 + v.Height(), w * 1000 + h);
  }
}

TEST(ViewSynthesis, StereoStrengthIsTheStereogramsPeriodOverItsWidth) {
  TStereoParams p;  // Base 88 of 640
  EXPECT_DOUBLE_EQ(StereoStrength(p), 13.75);
  p.PWidth = 1024;
  p.Base = 142;
  EXPECT_DOUBLE_EQ(StereoStrength(p), 100.0 * 142 / 1024);
}

}  // namespace
