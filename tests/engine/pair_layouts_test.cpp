#include "engine/pairs/pair_layouts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "engine/core/render_error.h"

namespace {

// A view whose every pixel differs from its neighbours and from the other view's.
TDIB View(int w, int h, int seed) {
  TDIB d;
  d.SetSize(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = d.ScanLine(y) + 3 * x;
      p[0] = static_cast<std::uint8_t>((37 * x + 11 * y + seed) % 256);
      p[1] = static_cast<std::uint8_t>((53 * y + 7 * x + 3 * seed) % 256);
      p[2] = static_cast<std::uint8_t>((29 * x * y + 5 * seed) % 256);
    }
  return d;
}

bool SamePixel(const TDIB& a, int ax, int ay, const TDIB& b, int bx, int by) {
  return std::equal(a.ScanLine(ay) + 3 * ax, a.ScanLine(ay) + 3 * ax + 3, b.ScanLine(by) + 3 * bx);
}

TEST(PairLayouts, StillLayoutsPlaceTheViews) {
  const TStereoViews v{View(9, 5, 1), View(9, 5, 2)};
  struct Case {
    TPairLayout layout;
    int w, h;
    // Where the left view's (0, 0) and the right view's (0, 0) land.
    int lx, ly, rx, ry;
  } cases[] = {
      {TPairLayout::kCross, 18, 5, 9, 0, 0, 0},
      {TPairLayout::kParallel, 18, 5, 0, 0, 9, 0},
      {TPairLayout::kOverUnder, 9, 10, 0, 0, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(PairLayoutName(c.layout));
    const TDIB out = ComposePair(v, c.layout);
    ASSERT_EQ(out.Width(), c.w);
    ASSERT_EQ(out.Height(), c.h);
    EXPECT_EQ(out.BitCount(), 24);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 9; ++x) {
        ASSERT_TRUE(SamePixel(out, c.lx + x, c.ly + y, v.Left, x, y)) << x << "," << y;
        ASSERT_TRUE(SamePixel(out, c.rx + x, c.ry + y, v.Right, x, y)) << x << "," << y;
      }
  }
  for (const TPairLayout a : {TPairLayout::kAnaglyph, TPairLayout::kAnaglyphPlain}) {
    const TDIB out = ComposePair(v, a);
    EXPECT_EQ(out.Width() * 100 + out.Height(), 9 * 100 + 5) << PairLayoutName(a);
  }
}

// Every channel of every pixel is the two views through the layout's matrices.
TEST(PairLayouts, AnaglyphChannelsAreTheViewsThroughTheMatrices) {
  const TStereoViews v{View(31, 7, 4), View(31, 7, 9)};
  for (const auto& [layout, m] : {std::pair{TPairLayout::kAnaglyph, &LeastSquaresAnaglyph()},
                                  std::pair{TPairLayout::kAnaglyphPlain, &PlainAnaglyph()}}) {
    SCOPED_TRACE(PairLayoutName(layout));
    const TDIB out = ComposePair(v, layout);
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 31; ++x) {
        const std::uint8_t* l = v.Left.ScanLine(y) + 3 * x;
        const std::uint8_t* r = v.Right.ScanLine(y) + 3 * x;
        const std::uint8_t* o = out.ScanLine(y) + 3 * x;
        for (int i = 0; i < 3; ++i) {  // output red, green, blue
          double want = 0;
          for (int j = 0; j < 3; ++j) want += m->Left[i][j] * l[2 - j] + m->Right[i][j] * r[2 - j];
          EXPECT_NEAR(o[2 - i], std::clamp(want, 0.0, 255.0), 1.0) << x << "," << y << " ch " << i;
        }
      }
  }
  // The plain one exactly: red from the left, green and blue from the right.
  const TDIB plain = ComposePair(v, TPairLayout::kAnaglyphPlain);
  const std::uint8_t *o = plain.ScanLine(3) + 30, *l = v.Left.ScanLine(3) + 30,
                     *r = v.Right.ScanLine(3) + 30;
  EXPECT_EQ(o[2], l[2]);
  EXPECT_EQ(o[1], r[1]);
  EXPECT_EQ(o[0], r[0]);
}

// Under the glasses the matrices are solved for (red filter: 10 % of green and 5 % of blue leak
// through; cyan filter: 10 % of red), the eyes see less of each other's view, measured as light
// in CIE XYZ, than with the plain matrices, while white stays white.
TEST(PairLayouts, LeastSquaresAnaglyphCutsGhostsAndKeepsWhite) {
  const double xyz[3][3] = {
      {0.4124, 0.3576, 0.1805}, {0.2126, 0.7152, 0.0722}, {0.0193, 0.1192, 0.9505}};
  const double leftFilter[3] = {1.0, 0.10, 0.05}, rightFilter[3] = {0.10, 1.0, 1.0};
  // |XYZ . filter . other| over every input direction of the other eye's view.
  auto leak = [&](const double filter[3], const double other[3][3]) {
    double sum = 0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        double v = 0;
        for (int k = 0; k < 3; ++k) v += xyz[i][k] * filter[k] * other[k][j];
        sum += v * v;
      }
    return std::sqrt(sum);
  };
  auto ghost = [&](const TAnaglyphMatrices& m) {
    return leak(leftFilter, m.Right) + leak(rightFilter, m.Left);
  };
  const TAnaglyphMatrices& ls = LeastSquaresAnaglyph();
  EXPECT_LT(ghost(ls), 0.9 * ghost(PlainAnaglyph()));
  for (int i = 0; i < 3; ++i) {
    double white = 0;
    for (int j = 0; j < 3; ++j) white += ls.Left[i][j] + ls.Right[i][j];
    EXPECT_NEAR(white, 1.0, 1e-9) << "row " << i;
  }
  // Against the leak: the other view is taken away where its light would leak through.
  EXPECT_LT(ls.Right[0][1], 0);  // red gives up some of the right view's green
  EXPECT_LT(ls.Left[1][0], 0);   // green gives up some of the left view's red
}

TEST(PairLayouts, MotionEyesAndOrder) {
  EXPECT_EQ(MotionEyes(TPairLayout::kWiggle, 9), (std::vector<double>{-0.5, 0.5}));
  EXPECT_EQ(MotionEyes(TPairLayout::kSweep, 5), (std::vector<double>{-0.5, -0.25, 0.0, 0.25, 0.5}));
  EXPECT_EQ(MotionEyes(TPairLayout::kSweep, 1).size(), 2u);
  EXPECT_TRUE(MotionEyes(TPairLayout::kCross, 5).empty());
  EXPECT_EQ(MotionOrder(2), (std::vector<int>{0, 1}));
  EXPECT_EQ(MotionOrder(5), (std::vector<int>{0, 1, 2, 3, 4, 3, 2, 1}));
}

TEST(PairLayouts, NamesRoundTripAndUnknownNamesAreRefused) {
  for (const std::string& name : PairLayoutNames()) {
    TPairLayout l = TPairLayout::kCross;
    ASSERT_TRUE(ParsePairLayout(name, l)) << name;
    EXPECT_EQ(PairLayoutName(l), name);
  }
  TPairLayout l = TPairLayout::kSweep;
  for (const char* bad : {"", "Cross", "anaglyph ", "side-by-side"})
    EXPECT_FALSE(ParsePairLayout(bad, l));
  EXPECT_EQ(l, TPairLayout::kSweep);
}

TEST(PairLayouts, MisuseIsRefused) {
  const TStereoViews v{View(4, 4, 1), View(4, 4, 2)};
  EXPECT_THROW(ComposePair(v, TPairLayout::kWiggle), std::invalid_argument);
  const TStereoViews odd{View(4, 4, 1), View(5, 4, 2)};
  EXPECT_THROW(ComposePair(odd, TPairLayout::kCross), std::invalid_argument);
  EXPECT_THROW(Anaglyph(odd.Left, odd.Right, PlainAnaglyph()), std::invalid_argument);
}

// A picture of 40 x 3 with a near bar in its middle row.
TViewSource BarScene() {
  TDIB mask;
  mask.SetColorTable(GreyRamp());
  mask.SetSize(40, 3, 8);
  for (int x = 10; x < 20; ++x) mask.ScanLine(1)[x] = 200;
  return MakeViewSource(mask, TMaskDepth::kGrey8, View(40, 3, 5), 40, 3, 100);
}

// The motion views are the views of their eyes, the first and last those of a pair.
TEST(PairLayouts, MotionViewsAreTheEyesViews) {
  const TDIB picture = View(40, 3, 5);
  const TViewSource s = BarScene();
  const TViewParams p{60, 20};
  const std::vector<TDIB> sweep = MakeMotionViews(s, p, TPairLayout::kSweep, 3);
  const TStereoViews pair = SynthesizePair(s, p);
  ASSERT_EQ(sweep.size(), 3u);
  EXPECT_TRUE(sweep[0] == pair.Left);
  EXPECT_TRUE(sweep[1] == picture);
  EXPECT_TRUE(sweep[2] == pair.Right);
  EXPECT_FALSE(pair.Left == pair.Right);
  EXPECT_TRUE(MakePairPicture(s, p, TPairLayout::kParallel) ==
              ComposePair(pair, TPairLayout::kParallel));
}

// Views made as they are shown keep no more than their budget: with room for one view, every
// showing of a sweep makes its view anew and each is the view of its eye; with room for all,
// each view is made once.
TEST(PairLayouts, MotionViewsMadeAsShownKeepWithinTheirBudget) {
  const TViewSource s = BarScene();
  const TViewParams p{60, 20};
  const std::vector<TDIB> all = MakeMotionViews(s, p, TPairLayout::kSweep, 5);
  const std::vector<int> order = MotionOrder(5);  // 0 1 2 3 4 3 2 1
  const std::size_t viewBytes = all[0].Size();
  struct Case {
    std::size_t budget;
    int made;  // views synthesized for two loops
  } cases[] = {{0, 16}, {viewBytes, 16}, {2 * viewBytes, 13}, {5 * viewBytes, 5}};
  for (const Case& c : cases) {
    TMotionViews views(s, p, TPairLayout::kSweep, 5, c.budget);
    ASSERT_EQ(views.Count(), 5);
    for (int loop = 0; loop < 2; ++loop)
      for (const int i : order) EXPECT_TRUE(views.View(i) == all[i]) << "view " << i;
    EXPECT_EQ(views.Made(), c.made) << "budget " << c.budget;
  }
}

}  // namespace

// A pair the readers would refuse (over kMaxPictureSide a side) is refused before any view is made.
TEST(PairLayouts, PairLargerThanThePictureLimitIsRefused) {
  const auto source = [](int width, int height) {
    TViewSource s;
    s.Picture.SetSize(width, height, 24);
    s.Depth.assign(static_cast<std::size_t>(width) * height, 0);
    return s;
  };
  const int half = kMaxPictureSide / 2;
  const TViewParams view{5, 30};
  EXPECT_THROW(MakePairPicture(source(half + 1, 1), view, TPairLayout::kCross), TRenderError);
  EXPECT_THROW(MakePairPicture(source(half + 1, 1), view, TPairLayout::kParallel), TRenderError);
  EXPECT_THROW(MakePairPicture(source(1, half + 1), view, TPairLayout::kOverUnder), TRenderError);
  EXPECT_EQ(MakePairPicture(source(half, 1), view, TPairLayout::kCross).Width(), 2 * half);
  EXPECT_EQ(MakePairPicture(source(half + 1, 1), view, TPairLayout::kAnaglyph).Width(), half + 1);
  EXPECT_EQ(MakePairPicture(source(1, half), view, TPairLayout::kOverUnder).Height(), 2 * half);
}
